#include "platform/paths.h"

#include "platform/path_attributes.h"
#include "platform/win32/path_handles.h"

namespace platform {

static_assert(FileAttributes::kReadOnly == FILE_ATTRIBUTE_READONLY);
static_assert(FileAttributes::kHidden == FILE_ATTRIBUTE_HIDDEN);
static_assert(FileAttributes::kSystem == FILE_ATTRIBUTE_SYSTEM);
static_assert(FileAttributes::kDirectory == FILE_ATTRIBUTE_DIRECTORY);
static_assert(FileAttributes::kArchive == FILE_ATTRIBUTE_ARCHIVE);
static_assert(FileAttributes::kReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT);

namespace {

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
    const win32::UniqueFile file = win32::OpenToLook(path);
    const win32::UniqueFile folder = win32::OpenToLook(path.substr(0, nameStart + 1));
    const std::wstring name = ListedName(path);
    if (!file.IsValid() || !folder.IsValid() || name.empty()) {
        return std::nullopt;
    }
    const std::optional<std::wstring> filePath = win32::FinalPath(file.Get(), VOLUME_NAME_DOS);
    std::optional<std::wstring> expected = win32::FinalPath(folder.Get(), VOLUME_NAME_DOS);
    if (!filePath || !expected) {
        return std::nullopt;
    }
    if (expected->back() != L'\\') {
        *expected += L'\\';
    }
    return *filePath != *expected + name;
}

}  // namespace

std::optional<PathEntry> LookAt(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::IsMissing(GetLastError()) ? std::optional(PathEntry{true, {}}) : std::nullopt;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return PathEntry{false, {attributes}};
    }
    const std::optional<bool> elsewhere = LeadsElsewhere(path);
    if (!elsewhere) {
        return std::nullopt;
    }
    return PathEntry{false, {*elsewhere ? attributes | FILE_ATTRIBUTE_REPARSE_POINT : attributes}};
}

std::optional<FileAttributes> EntryAttributes(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES ? std::optional(FileAttributes{attributes}) : std::nullopt;
}

std::optional<FileAttributes> TargetAttributes(const std::wstring& path)
{
    const win32::UniqueFile file = win32::OpenToLook(path);
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.IsValid() || !GetFileInformationByHandle(file.Get(), &information)) {
        return std::nullopt;
    }
    return FileAttributes{information.dwFileAttributes};
}

void SetCurrentFolder(const std::wstring& folder)
{
    SetCurrentDirectoryW(folder.c_str());
}

}  // namespace platform
