#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "settings_migration/target_key.h"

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

// Carries one value of the source key at `sourcePath` into the target key, unless its path is
// excluded, the target already holds a value of that name, or its kind isn't carried. Registry
// errors pass unchanged.
void CopyValue(const platform::RegistryValue& value, const std::wstring& sourcePath, TargetKey& target,
               const MigrationRun& run);

}  // namespace settings_migration
