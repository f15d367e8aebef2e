// The floor of the launcher's quickest start: a program that does nothing but start the main
// application through the shell, as the launcher does, from the folder its command line names.
#include <string>

#include "platform/win32/windows.h"

// After <windows.h>.
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    const std::wstring folder = commandLine;
    SetCurrentDirectoryW(folder.c_str());
    ShellExecuteW(nullptr, L"open", (folder + L"Fambrelune.exe").c_str(), L"", folder.c_str(), SW_RESTORE);
    return 0;
}
