/*
 * Runs the launcher without a console and returns RunLauncher's exit code.
 */
#include "launcher/run_launcher.h"
#include "platform/win32/windows.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return launcher::RunLauncher();
}
