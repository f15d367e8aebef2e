#pragma once

namespace settings_migration {

// The migrator from start to end: the framework's start, the run and the framework's run, with any
// failure shown in the framework's error box. Returns the exit code, always 0.
int RunMigrator();

}  // namespace settings_migration
