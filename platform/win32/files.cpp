#include "platform/files.h"

#include <vector>

#include "platform/win32/delete_on_close.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows.h"

namespace platform {

namespace {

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

// The names of a file's named streams (":Zone.Identifier:$DATA", the mark of a document that came
// from the internet), the unnamed one left out. None where they can't be listed: a file system
// that keeps none, or Wine, which keeps none either.
std::vector<std::wstring> NamedStreams(HANDLE file)
{
    std::vector<ULONGLONG> information(512);  // FILE_STREAM_INFO entries, aligned as they need
    while (!GetFileInformationByHandleEx(file, FileStreamInfo, information.data(),
                                         static_cast<DWORD>(information.size() * sizeof(ULONGLONG)))) {
        if (GetLastError() != ERROR_MORE_DATA || information.size() >= (1u << 20)) {
            return {};
        }
        information.resize(information.size() * 4);
    }
    std::vector<std::wstring> names;
    const auto* at = reinterpret_cast<const std::byte*>(information.data());
    for (;;) {
        const auto& entry = *reinterpret_cast<const FILE_STREAM_INFO*>(at);
        const std::wstring name(entry.StreamName, entry.StreamNameLength / sizeof(wchar_t));
        if (name != L"::$DATA") {
            names.push_back(name);
        }
        if (entry.NextEntryOffset == 0) {
            return names;
        }
        at += entry.NextEntryOffset;
    }
}

bool CopyNamedStream(const std::wstring& from, const std::wstring& to, const std::wstring& stream)
{
    const win32::UniqueFile source(CreateFileW((from + stream).c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // The new file's own handle holds the right to delete it: a stream opened beside it lets it.
    const win32::UniqueFile target(
        CreateFileW((to + stream).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0, nullptr));
    return source.IsValid() && target.IsValid() && CopyContent(source.Get(), target.Get());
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
    win32::NewFile target(to, 0);
    if (!target.IsValid() || !CopyContent(source.Get(), target.Get())) {
        return;
    }
    // A file about to go lets no stream be opened beside it: the mark is lifted for the rest, and
    // the file goes all the same should the rest fail. The attributes come last, since a read-only
    // file takes no stream.
    if (!target.Unmark()) {
        return;
    }
    for (const std::wstring& stream : NamedStreams(source.Get())) {
        if (!CopyNamedStream(from, to, stream)) {
            return;
        }
    }
    if (CopyAttributes(information, target.Get())) {
        target.Keep();
    }
}

void SetCurrentFolder(const std::wstring& folder)
{
    SetCurrentDirectoryW(folder.c_str());
}

}  // namespace platform
