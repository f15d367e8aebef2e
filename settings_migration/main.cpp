/*
 * Hands control to RunMigrator, whose result becomes the exit code.
 */
#include "platform/win32/windows.h"
#include "settings_migration/run_migrator.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return settings_migration::RunMigrator();
}
