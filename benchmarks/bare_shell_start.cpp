// The floor of the launcher's starts: a program that does nothing but what a start through the
// shell asks for, a COM apartment and the shell's call, of the main application in the folder its
// command line names. It carries the launcher's resources, manifest included, so that only the
// launcher's own work tells them apart. Given a settings file after the folder, it then writes the
// folder there with one plain profile write, as a launcher that rewrites the file in place would.
#include <string>

#include "platform/win32/windows.h"

// After <windows.h>.
#include <objbase.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return 2;
    }
    if (count < 2) {
        LocalFree(arguments);
        return 2;
    }
    const std::wstring folder = arguments[1];
    SetCurrentDirectoryW(folder.c_str());
    const bool apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    ShellExecuteW(nullptr, L"open", (folder + L"Fambrelune.exe").c_str(), L"", folder.c_str(), SW_RESTORE);
    if (apartment) {
        CoUninitialize();
    }
    if (count > 2) {
        WritePrivateProfileStringW(L"Fambrelune", L"Executable", folder.c_str(), arguments[2]);
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, arguments[2]);
    }
    LocalFree(arguments);
    return 0;
}
