#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace settings_migration {

// Values whose path holds one of these texts stay with the edition that wrote them.
inline constexpr std::array<std::wstring_view, 8> kExcludedNameTable = {
    L"PremierLancementVersion",     L"Premier Lancement", L"IntervalVerifMAJ", L"DateLastVerifMAJ",
    L"MajorUpdate\t\t\t\t\t\t\t\t", L"VersionG",          L"OrigineDonnee",    L"Affiche le bouton d'actualite",
};

// The excluded names of one run, ready to be tested against a value's path.
class ExcludedNames {
public:
    ExcludedNames();
    // True when an entry occurs in the path as a plain substring, with the same letter case.
    bool Contain(const std::wstring& matchPath) const;

private:
    std::vector<std::string> entries_;
};

// What one run hands to every value it carries.
struct MigrationRun {
    ExcludedNames excludedNames;
    std::wstring previousEditionYear;
};

// A key of the current edition's tree, which the values of one source key are carried into. It is
// opened when a value first asks for it, every missing key along its path being created; what it
// held then is listed once, so that each value's no-overwrite test needs no call to the registry.
// Nothing is written through a registry link: a key that is one, or lies below one, takes no value.
class TargetKey {
public:
    // The current edition's own key.
    explicit TargetKey(const std::wstring& path);
    // The subkey `name` of `parent`, which must outlive it.
    TargetKey(TargetKey& parent, const std::wstring& name);
    TargetKey(const TargetKey&) = delete;
    TargetKey& operator=(const TargetKey&) = delete;

    // True when the key, or one it lies below, is a registry link.
    bool IsLinkOrBelowOne();
    // True when the key already held a value of that name, whatever its letter case.
    bool Holds(const std::wstring& name);
    platform::TRegistry& Registry() { return registry_; }

private:
    enum class State { NotOpened, Open, Refused, Link };

    void Open();
    void OpenBelow(TargetKey* base);

    TargetKey* parent_ = nullptr;
    std::wstring path_;
    platform::TRegistry registry_{platform::RegistryAccess::KeyAllAccess};
    State state_ = State::NotOpened;
    // Created by this run, like every key below it, of which none can be a link.
    bool createdByRun_ = false;
    bool namesListed_ = false;
    std::vector<std::wstring> heldNames_;  // in the registry's name order
};

// Carries one value of the source key at `sourcePath` into the target key, unless its path is
// excluded, the target already holds a value of that name, or its kind isn't carried. Registry
// errors pass unchanged.
void CopyValue(const platform::RegistryValue& value, const std::wstring& sourcePath, TargetKey& target,
               const MigrationRun& run);

}  // namespace settings_migration
