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

std::optional<PathEntry> LookAtEntry(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::IsMissing(GetLastError()) ? std::optional(PathEntry{true, {}}) : std::nullopt;
    }
    return PathEntry{false, {attributes}};
}

std::optional<std::wstring> FinalPathOf(const std::wstring& path, VolumeNameForm form)
{
    const win32::UniqueFile file = win32::OpenToLook(path);
    if (!file.IsValid()) {
        return std::nullopt;
    }
    return win32::FinalPath(file.Get(), form == VolumeNameForm::Device ? VOLUME_NAME_NT : VOLUME_NAME_DOS);
}

std::wstring ListedName(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    const win32::UniqueFind find(FindFirstFileW(path.c_str(), &found));
    return find.IsValid() ? found.cFileName : L"";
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
