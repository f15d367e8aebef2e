#include "settings_migration/migrate_settings.h"

#include "platform/registry.h"
#include "settings_migration/editions.h"

namespace settings_migration {

using platform::RegistryAccess;
using platform::TRegistry;

void MigrateSettings()
{
    const std::wstring targetRoot = CurrentEditionKey;
    const std::wstring previousKey = FindPreviousEditionKey();
    const MigrationRun run{ExcludedNames(), PreviousEditionYear(previousKey)};
    if (previousKey.empty()) {
        return;
    }
    TRegistry source(RegistryAccess::KeyRead);
    if (!source.OpenKey(previousKey, false)) {
        return;
    }
    // Values held by the edition's key itself are that edition's own and stay behind.
    for (const std::wstring& name : source.GetKeyNames()) {
        CopyKeyTree(name, previousKey, targetRoot, run);
    }
}

void CopyKeyTree(const std::wstring& subkey, const std::wstring& sourceBase, const std::wstring& targetBase,
                 const MigrationRun& run)
{
    const std::wstring sourcePath = sourceBase + subkey;
    const std::wstring targetPath = targetBase + subkey;
    TRegistry source(RegistryAccess::KeyRead);
    // A key that can't be opened lists no subkeys and no values, which is all the walk needs. A
    // registry link is left alone likewise: one leading back up the tree would make the walk
    // endless, and what it leads to isn't this edition's tree.
    static_cast<void>(source.OpenKeyUnlessLink(sourcePath));
    for (const std::wstring& name : source.GetKeyNames()) {
        CopyKeyTree(L"\\" + name, sourcePath, targetPath, run);
    }
    TargetKey target(targetPath);
    for (const platform::RegistryValue& value : source.GetValues()) {
        CopyValue(value, sourcePath, target, run);
    }
}

}  // namespace settings_migration
