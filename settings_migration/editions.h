#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace settings_migration {

// Each edition keeps its per-user settings under this stem followed by its year.
inline constexpr std::wstring_view kEditionKeyStem = L"Software\\ORVE\\Fambrelune";

// The edition's key, with its trailing backslash.
std::wstring EditionKey(std::wstring_view year);

inline const std::wstring kCurrentEditionYear = L"2022";
inline const std::wstring CurrentEditionKey = EditionKey(kCurrentEditionYear);

// The earlier editions, probed newest first. No 2008 edition ever kept settings of its own.
inline constexpr std::array<std::wstring_view, 15> kPreviousEditionYears = {
    L"2021", L"2020", L"2019", L"2018", L"2017", L"2016", L"2015", L"2014",
    L"2013", L"2012", L"2011", L"2010", L"2009", L"2007", L"2006",
};

struct Edition {
    std::wstring year;
    std::wstring key;  // with its trailing backslash
};

// The newest earlier edition the current user has settings for; none when there is none.
std::optional<Edition> FindPreviousEdition();

}  // namespace settings_migration
