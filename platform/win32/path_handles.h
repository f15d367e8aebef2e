#pragma once

// What the file system's Win32 side shares: opening a path only to ask about it, the path a handle
// finally leads to, and the errors that mean nothing is there.

#include <optional>
#include <string>

#include "platform/win32/unique_handle.h"
#include "platform/win32/windows.h"

namespace platform::win32 {

inline constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A file or folder (backup semantics) opened with no access right asked for, so none is refused,
// links followed.
inline UniqueFile OpenToLook(const std::wstring& path)
{
    return UniqueFile(
        CreateFileW(path.c_str(), 0, kAnySharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path the handle leads to, links resolved, in the given form (VOLUME_NAME_DOS, _NT, _NONE);
// none when the system can't say.
std::optional<std::wstring> FinalPath(HANDLE file, DWORD form);

}  // namespace platform::win32
