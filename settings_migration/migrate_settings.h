#pragma once

#include <string>

#include "platform/registry.h"
#include "settings_migration/copy_value.h"

namespace settings_migration {

// Carries the current user's settings from the newest earlier edition to the current one.
void MigrateSettings();

// Carries the tree of the key `name` below the source key `sourceParent`, whose path is
// `sourceParentPath`, into the key of the same name below `targetParent`: subkeys first, then the
// key's own values. Each key is opened below its parent, so that a tree of any depth is carried.
// Creates no key by itself, and follows no registry link.
void CopyKeyTree(const platform::TRegistry& sourceParent, const std::wstring& sourceParentPath,
                 const std::wstring& name, TargetKey& targetParent, const MigrationRun& run);

}  // namespace settings_migration
