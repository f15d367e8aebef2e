/*
 * Asks the system for an open handle's path, a second time if the first buffer is short.
 */
#include "platform/win32/path_handles.h"

namespace platform::win32 {

std::optional<std::wstring> FinalPath(HANDLE file, DWORD form)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), form);
    // A short buffer returns the size needed, terminator included: 300 characters give 301, then
    // 300.
    if (length >= path.size()) {
        path.resize(length);
        length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), form);
    }
    if (length == 0 || length >= path.size()) {
        return std::nullopt;
    }
    path.resize(length);
    return path;
}

}  // namespace platform::win32
