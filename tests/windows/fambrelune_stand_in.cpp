// Stands in for the main application in tests and the demo: appends one line to the file named by
// FAMBRELUNE_START_RECORD, "<its own path>|<its current folder>", in UTF-8, and ends.
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "tests/windows/utf8.h"

namespace {

using windows_tests::Utf8;

std::wstring Environment(const wchar_t* name)
{
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    return length < buffer.size() ? std::wstring(buffer.data(), length) : std::wstring();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t module[32768];
    const DWORD moduleLength = GetModuleFileNameW(nullptr, module, 32768);
    wchar_t folder[32768];
    const DWORD folderLength = GetCurrentDirectoryW(32768, folder);
    const std::string line =
        Utf8(std::wstring(module, moduleLength) + L"|" + std::wstring(folder, folderLength)) + "\n";

    const std::wstring record = Environment(L"FAMBRELUNE_START_RECORD");
    const HANDLE file = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(file);
    }
    return 0;
}
