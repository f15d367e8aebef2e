// The floor of the launcher's quickest start: a program that does nothing but what a start through
// the shell asks for, a COM apartment and the shell's call, of the main application in the folder
// its command line names. It carries the launcher's resources, manifest included, so that only the
// launcher's own work tells them apart.
#include <string>

#include "platform/win32/windows.h"

// After <windows.h>.
#include <objbase.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    const std::wstring folder = commandLine;
    SetCurrentDirectoryW(folder.c_str());
    const bool apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    ShellExecuteW(nullptr, L"open", (folder + L"Fambrelune.exe").c_str(), L"", folder.c_str(), SW_RESTORE);
    if (apartment) {
        CoUninitialize();
    }
    return 0;
}
