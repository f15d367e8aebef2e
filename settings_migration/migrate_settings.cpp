#include "settings_migration/migrate_settings.h"

#include "settings_migration/editions.h"

namespace settings_migration {

namespace {

using platform::IfMissing;
using platform::LinkAtEnd;
using platform::RegistryAccess;
using platform::TRegistry;

// A registry link is left alone like a key that can't be opened: one leading back up the tree would
// make the walk endless, and what it leads to isn't this edition's tree.
bool OpenedAndNoLink(bool opened, const TRegistry& source)
{
    return opened && !source.CurrentKeyIsLink();
}

}  // namespace

void MigrateSettings()
{
    TargetKey targetRoot(CurrentEditionKey);
    const auto previous = FindPreviousEdition();
    const MigrationRun run{ExcludedNames(), previous ? previous->year : L""};
    if (!previous) {
        return;
    }
    TRegistry source(RegistryAccess::KeyRead);
    if (!OpenedAndNoLink(source.OpenKey(previous->key, IfMissing::Fail, LinkAtEnd::OpenAsItself), source)) {
        return;
    }
    // Values held by the edition's key itself are that edition's own and stay behind.
    const std::wstring sourcePath = previous->key.substr(0, previous->key.size() - 1);
    for (const std::wstring& name : source.GetKeyNames()) {
        CopyKeyTree(source, sourcePath, name, targetRoot, run);
    }
}

void CopyKeyTree(const TRegistry& sourceParent, const std::wstring& sourceParentPath, const std::wstring& name,
                 TargetKey& targetParent, const MigrationRun& run)
{
    const std::wstring sourcePath = sourceParentPath + L"\\" + name;
    TRegistry source(RegistryAccess::KeyRead);
    // A key that can't be opened, or a link, lists no subkeys and no values, which is all the walk needs.
    if (!OpenedAndNoLink(source.OpenKey(sourceParent, name, IfMissing::Fail, LinkAtEnd::OpenAsItself), source)) {
        return;
    }
    TargetKey target(targetParent, name);
    for (const std::wstring& subkey : source.GetKeyNames()) {
        CopyKeyTree(source, sourcePath, subkey, target, run);
    }
    for (const platform::RegistryValue& value : source.GetValues()) {
        CopyValue(value, sourcePath, target, run);
    }
}

}  // namespace settings_migration
