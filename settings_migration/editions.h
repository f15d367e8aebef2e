#pragma once

#include <array>
#include <string>
#include <string_view>

namespace settings_migration {

inline const std::wstring CurrentEditionKey = L"Software\\ORVE\\Fambrelune2022\\";
inline const std::wstring kCurrentEditionYear = L"2022";

// The earlier editions, probed newest first. No 2008 edition ever kept settings of its own.
inline constexpr std::array<std::wstring_view, 15> kPreviousEditionYears = {
    L"2021", L"2020", L"2019", L"2018", L"2017", L"2016", L"2015", L"2014",
    L"2013", L"2012", L"2011", L"2010", L"2009", L"2007", L"2006",
};

// The per-user key of the newest earlier edition the current user has settings for, with its
// trailing backslash; empty text when there is none.
std::wstring FindPreviousEditionKey();

// The year of the edition whose key FindPreviousEditionKey found; empty text for no key.
std::wstring PreviousEditionYear(const std::wstring& previousEditionKey);

}  // namespace settings_migration
