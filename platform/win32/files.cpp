#include "platform/files.h"

#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/windows.h"

namespace platform {

namespace {

bool SetDeletedOnClose(HANDLE file, bool deleted)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool CopyContent(HANDLE from, HANDLE to)
{
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        DWORD written = 0;
        if (!WriteFile(to, chunk.data(), read, &written, nullptr) || written != read) {
            return false;
        }
    }
}

// What a copy keeps of its source besides the content: the attributes a file can be given, and the
// time of its last change. The other times stay as they are.
bool CopyAttributes(const BY_HANDLE_FILE_INFORMATION& source, HANDLE to)
{
    constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_TEMPORARY;
    FILE_BASIC_INFO basic{};
    basic.LastWriteTime.LowPart = source.ftLastWriteTime.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(source.ftLastWriteTime.dwHighDateTime);
    // No attribute at all is told as "normal": zero would leave the new file's own.
    const DWORD attributes = source.dwFileAttributes & kSettable;
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    const win32::UniqueFile source(CreateFileW(from.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!source.IsValid() || !GetFileInformationByHandle(source.Get(), &information)) {
        return;
    }
    // CREATE_NEW: a file already there, even one that came a moment ago, is never touched.
    const win32::UniqueFile target(
        CreateFileW(to.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!target.IsValid()) {
        return;
    }
    // Until the copy is whole, the new file goes when its handle closes, also when the program is
    // stopped on the way.
    if (!SetDeletedOnClose(target.Get(), true) || !CopyContent(source.Get(), target.Get())) {
        return;
    }
    // The attributes come last: a read-only file may refuse to be marked either way.
    if (SetDeletedOnClose(target.Get(), false) && !CopyAttributes(information, target.Get())) {
        SetDeletedOnClose(target.Get(), true);
    }
}

void SetCurrentFolder(const std::wstring& folder)
{
    SetCurrentDirectoryW(folder.c_str());
}

}  // namespace platform
