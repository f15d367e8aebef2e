#pragma once

#include <string>

#include "settings_migration/copy_value.h"

namespace settings_migration {

// Carries the current user's settings from the newest earlier edition to the current one.
void MigrateSettings();

// Carries the tree of the key sourceBase + subkey into the key of the same name below `targetParent`:
// subkeys first, then the key's own values. Creates no key by itself, and follows no registry link.
void CopyKeyTree(const std::wstring& subkey, const std::wstring& sourceBase, TargetKey& targetParent,
                 const MigrationRun& run);

}  // namespace settings_migration
