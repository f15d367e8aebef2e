#include "platform/file_operations.h"

#include <new>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/text.h"
#include "platform/win32/delete_on_close.h"
#include "platform/win32/unique_handle.h"

namespace platform {

static_assert(kReadOnlyAttribute == FILE_ATTRIBUTE_READONLY);
static_assert(kHiddenAttribute == FILE_ATTRIBUTE_HIDDEN);
static_assert(kSystemAttribute == FILE_ATTRIBUTE_SYSTEM);
static_assert(kArchiveAttribute == FILE_ATTRIBUTE_ARCHIVE);

namespace {

constexpr DWORD kAnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

win32::UniqueFile OpenForLooking(const std::wstring& path, DWORD flags = 0)
{
    // No access right is asked for, so none is refused; folders open with backup semantics.
    return win32::UniqueFile(
        CreateFileW(path.c_str(), 0, kAnySharing, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

std::wstring FinalPath(const win32::UniqueFile& file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.Get(), path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

// The name the folder lists the file under, in its own letter case; empty when it can't be listed.
std::wstring ListedName(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    const win32::UniqueFind find(FindFirstFileW(path.c_str(), &found));
    return find.IsValid() ? found.cFileName : L"";
}

// Wine lists a link to a file as a plain file. Where the file really is tells it apart: a link
// leads to a name other than its own in its own folder. Letter case counts: a link may lead to
// "fambrelune.INI" beside it. None when either can't be opened.
std::optional<bool> LeadsElsewhere(const std::wstring& path)
{
    const auto nameStart = path.find_last_of(L'\\');
    if (nameStart == std::wstring::npos) {
        return std::nullopt;
    }
    const win32::UniqueFile file = OpenForLooking(path);
    const win32::UniqueFile folder = OpenForLooking(path.substr(0, nameStart + 1));
    const std::wstring name = ListedName(path);
    if (!file.IsValid() || !folder.IsValid() || name.empty()) {
        return std::nullopt;
    }
    const std::wstring filePath = FinalPath(file);
    std::wstring expected = FinalPath(folder);
    if (filePath.empty() || expected.empty()) {
        return std::nullopt;
    }
    if (expected.back() != L'\\') {
        expected += L'\\';
    }
    return filePath != expected + name;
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

std::optional<PathEntry> LookAt(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return IsMissing(GetLastError()) ? std::optional(PathEntry{true, 0}) : std::nullopt;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return PathEntry{false, attributes};
    }
    const std::optional<bool> elsewhere = LeadsElsewhere(path);
    if (!elsewhere) {
        return std::nullopt;
    }
    return PathEntry{false, *elsewhere ? attributes | FILE_ATTRIBUTE_REPARSE_POINT : attributes};
}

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

Creation CreateNewFile(const std::wstring& path, const std::string& bytes, std::uint32_t attributes)
{
    win32::NewFile file(path, attributes);
    if (!file.IsValid()) {
        return file.NameTaken() ? Creation::kNameTaken : Creation::kFailed;
    }
    if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get()) || !file.Unmark()) {
        return Creation::kFailed;
    }
    file.Keep();
    return Creation::kCreated;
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
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES || !IsMissing(GetLastError())) {
        return false;
    }
    return MoveFileW(replacement.c_str(), file.c_str()) != FALSE;
}

bool MoveToFreeName(const std::wstring& from, const std::wstring& to)
{
    // Windows refuses any name taken; Wine's move looks through a link, and would replace a dangling one.
    WIN32_FIND_DATAW found;
    if (win32::UniqueFind(FindFirstFileW(to.c_str(), &found)).IsValid() || !IsMissing(GetLastError())) {
        return false;
    }
    return FlushToMedium(from) && MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool DeleteFileNotThroughLink(const std::wstring& path)
{
    const std::optional<PathEntry> entry = LookAt(path);
    if (!entry || entry->missing ||
        (entry->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    // Opened as itself, not what it may lead to, in case it became a link since the look.
    const win32::UniqueFile file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kAnySharing, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    return file.IsValid() && GetFileInformationByHandle(file.Get(), &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           win32::SetDeletedOnClose(file.Get(), true);
}

}  // namespace platform
