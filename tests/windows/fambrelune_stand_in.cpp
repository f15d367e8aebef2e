// Stands in for the main application in tests and the demo: appends one line to the file named by
// FAMBRELUNE_START_RECORD, "<its own path>|<its current folder>", in UTF-8, and ends.
#include <string>

#include "platform/win32/windows.h"
#include "tests/windows/environment.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"

using windows_tests::Environment;
using windows_tests::UniqueFile;
using windows_tests::Utf8;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t module[32768];
    const DWORD moduleLength = GetModuleFileNameW(nullptr, module, 32768);
    wchar_t folder[32768];
    const DWORD folderLength = GetCurrentDirectoryW(32768, folder);
    const std::string line =
        Utf8(std::wstring(module, moduleLength) + L"|" + std::wstring(folder, folderLength)) + "\n";

    const std::wstring record = Environment(L"FAMBRELUNE_START_RECORD");
    const UniqueFile file(CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsValid()) {
        DWORD written = 0;
        WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    return 0;
}
