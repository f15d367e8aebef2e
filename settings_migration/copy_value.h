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

// The two keys the values of one source key are carried between. The target key is opened, every
// missing key along its path being created, when a value first asks for it.
class KeyPair {
public:
    KeyPair(const platform::TRegistry& source, std::wstring sourcePath, std::wstring targetPath)
        : source_(source), sourcePath_(std::move(sourcePath)), targetPath_(std::move(targetPath))
    {
    }

    const platform::TRegistry& Source() const { return source_; }
    const std::wstring& SourcePath() const { return sourcePath_; }
    platform::TRegistry& Target();

private:
    const platform::TRegistry& source_;
    std::wstring sourcePath_;
    std::wstring targetPath_;
    platform::TRegistry target_{platform::RegistryAccess::KeyAllAccess};
    bool targetOpen_ = false;
};

// Carries one value of the source key to the target key, unless its path is excluded, the target
// already holds a value of that name, or its kind isn't carried. Registry errors pass unchanged.
void CopyValue(const std::wstring& name, platform::TRegDataType kind, KeyPair& keys, const MigrationRun& run);

}  // namespace settings_migration
