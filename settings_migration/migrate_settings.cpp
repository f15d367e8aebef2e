#include "settings_migration/migrate_settings.h"

#include "platform/registry.h"
#include "settings_migration/editions.h"

namespace settings_migration {

using platform::RegistryAccess;
using platform::TRegistry;

void MigrateSettings()
{
    TargetKey targetRoot(CurrentEditionKey);
    const auto previous = FindPreviousEdition();
    const MigrationRun run{ExcludedNames(), previous ? previous->year : L""};
    if (!previous) {
        return;
    }
    // An edition's key that is a registry link is left alone like the links below it: what it leads
    // to isn't that edition's tree.
    TRegistry source(RegistryAccess::KeyRead);
    if (!source.OpenKeyUnlessLink(previous->key)) {
        return;
    }
    // Values held by the edition's key itself are that edition's own and stay behind.
    for (const std::wstring& name : source.GetKeyNames()) {
        CopyKeyTree(name, previous->key, targetRoot, run);
    }
}

void CopyKeyTree(const std::wstring& subkey, const std::wstring& sourceBase, TargetKey& targetParent,
                 const MigrationRun& run)
{
    const std::wstring sourcePath = sourceBase + subkey;
    TRegistry source(RegistryAccess::KeyRead);
    // A key that can't be opened lists no subkeys and no values, which is all the walk needs. A
    // registry link is left alone likewise: one leading back up the tree would make the walk
    // endless, and what it leads to isn't this edition's tree.
    static_cast<void>(source.OpenKeyUnlessLink(sourcePath));
    TargetKey target(targetParent, subkey.starts_with(L'\\') ? subkey.substr(1) : subkey);
    for (const std::wstring& name : source.GetKeyNames()) {
        CopyKeyTree(L"\\" + name, sourcePath, target, run);
    }
    for (const platform::RegistryValue& value : source.GetValues()) {
        CopyValue(value, sourcePath, target, run);
    }
}

}  // namespace settings_migration
