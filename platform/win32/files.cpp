#include "platform/files.h"

#include "platform/win32/windows.h"

namespace platform {

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    CopyFileW(from.c_str(), to.c_str(), TRUE);
}

void SetCurrentFolder(const std::wstring& folder)
{
    SetCurrentDirectoryW(folder.c_str());
}

}  // namespace platform
