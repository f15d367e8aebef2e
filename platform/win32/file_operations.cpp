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

// Wine lists a link to a file as a plain file. Where the file really is tells it apart: a link
// leads to a name other than its own in its own folder. None when either can't be opened.
std::optional<bool> LeadsElsewhere(const std::wstring& path)
{
    const auto nameStart = path.find_last_of(L'\\');
    if (nameStart == std::wstring::npos) {
        return std::nullopt;
    }
    const win32::UniqueFile file = OpenForLooking(path);
    const win32::UniqueFile folder = OpenForLooking(path.substr(0, nameStart + 1));
    if (!file.IsValid() || !folder.IsValid()) {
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
    return CompareNames(filePath, expected + path.substr(nameStart + 1)) != 0;
}

bool WriteAll(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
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
    bool goesOnClose = false;
    {
        // CREATE_NEW fails on any name already taken, a dangling link's too: nothing there is touched.
        const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                                 attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::kNameTaken
                                                                               : Creation::kFailed;
        }
        // Until it is whole, the file goes when its handle closes, also when the program is stopped.
        goesOnClose = win32::SetDeletedOnClose(file.Get(), true);
        if (goesOnClose && WriteAll(file.Get(), bytes) && win32::SetDeletedOnClose(file.Get(), false)) {
            return Creation::kCreated;
        }
    }
    if (!goesOnClose) {
        DeleteFileNotThroughLink(path);
    }
    return Creation::kFailed;
}

bool ReplaceFileKeepingAttributes(const std::wstring& file, const std::wstring& replacement)
{
    if (ReplaceFileW(file.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    // Without a backup name, a swap that fails half-way may leave only the replacement.
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES || !IsMissing(GetLastError())) {
        return false;
    }
    return MoveFileW(replacement.c_str(), file.c_str()) != FALSE;
}

bool RewriteFile(const std::wstring& path, const std::string& bytes)
{
    const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsValid() && WriteAll(file.Get(), bytes) && SetEndOfFile(file.Get()) != FALSE;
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

std::optional<std::uint64_t> FreeSpace(const std::wstring& folder)
{
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return available.QuadPart;
}

}  // namespace platform
