#include "platform/whole_files.h"

#include <new>
#include <vector>

#include "platform/win32/delete_on_close.h"
#include "platform/win32/path_handles.h"

namespace platform {

namespace {

// A copy's source, or one of its named streams, read from start to end whoever else holds it.
win32::UniqueFile OpenToCopy(const std::wstring& path)
{
    return win32::UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, win32::kAnySharing, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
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
    const win32::UniqueFile source = OpenToCopy(from + stream);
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

bool WriteAll(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// What the system still holds of the file goes to the medium, so that a swap never puts in place a
// file a power loss would leave short.
bool FlushToMedium(const std::wstring& path)
{
    const win32::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsValid() && FlushFileBuffers(file.Get()) != FALSE;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::wstring& path)
{
    const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF) {
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        // A file too large to hold is a file that can't be read, not a reason to stop the program.
        return std::nullopt;
    }
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

Creation CreateNewFile(const std::wstring& path, const std::string& bytes, FileAttributes attributes)
{
    win32::NewFile file(path, attributes.mask);
    if (!file.IsValid()) {
        return file.NameTaken() ? Creation::kNameTaken : Creation::kFailed;
    }
    if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get()) || !file.Unmark()) {
        return Creation::kFailed;
    }
    file.Keep();
    return Creation::kCreated;
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    const win32::UniqueFile source = OpenToCopy(from);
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

bool ReplaceFileKeepingAttributes(const std::wstring& file, const std::wstring& replacement)
{
    if (!FlushToMedium(replacement)) {
        return false;
    }
    if (ReplaceFileW(file.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    // Without a backup name, a swap that fails half-way may leave only the replacement.
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES || !win32::IsMissing(GetLastError())) {
        return false;
    }
    return MoveFileW(replacement.c_str(), file.c_str()) != FALSE;
}

bool MoveToFreeName(const std::wstring& from, const std::wstring& to)
{
    // Windows refuses any name taken; Wine's move looks through a link, and would replace a dangling one.
    WIN32_FIND_DATAW found;
    if (win32::UniqueFind(FindFirstFileW(to.c_str(), &found)).IsValid() || !win32::IsMissing(GetLastError())) {
        return false;
    }
    return FlushToMedium(from) && MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool DeleteFileNotThroughLink(const std::wstring& path)
{
    const std::optional<PathEntry> entry = LookAt(path);
    if (!entry || entry->missing ||
        entry->attributes.HasAny(FileAttributes::kDirectory | FileAttributes::kReparsePoint)) {
        return false;
    }
    // Opened as itself, not what it may lead to, in case it became a link since the look.
    const win32::UniqueFile file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, win32::kAnySharing, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    return file.IsValid() && GetFileInformationByHandle(file.Get(), &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           win32::SetDeletedOnClose(file.Get(), true);
}

}  // namespace platform
