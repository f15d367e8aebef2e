#include "platform/folder_listing.h"

#include "platform/win32/find_first_entry.h"

namespace platform {

static_assert(DirectoryEntry::kDirectory == FILE_ATTRIBUTE_DIRECTORY);
static_assert(DirectoryEntry::kReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT);

namespace win32 {

UniqueFind FindFirstEntry(const std::wstring& pattern, WIN32_FIND_DATAW& found)
{
    UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    // Systems older than Windows 7 know neither option and refuse the call as a whole.
    if (!find.IsValid() && GetLastError() == ERROR_INVALID_PARAMETER) {
        find = UniqueFind(FindFirstFileW(pattern.c_str(), &found));
    }
    return find;
}

}  // namespace win32

struct FolderListing::State {
    win32::UniqueFind find;
    WIN32_FIND_DATAW found{};
    bool holdsUnreadEntry = false;
};

FolderListing::FolderListing(const std::wstring& pattern) : state_(std::make_unique<State>())
{
    if (FitsPathLimit(pattern)) {
        state_->find = win32::FindFirstEntry(pattern, state_->found);
        state_->holdsUnreadEntry = state_->find.IsValid();
    }
}

FolderListing::~FolderListing() = default;

bool FolderListing::Next(DirectoryEntry& entry)
{
    if (!state_->holdsUnreadEntry && (!state_->find.IsValid() || !FindNextFileW(state_->find.Get(), &state_->found))) {
        return false;
    }
    state_->holdsUnreadEntry = false;
    entry.name = state_->found.cFileName;
    entry.attributes = state_->found.dwFileAttributes;
    return true;
}

std::optional<FolderIdentity> IdentifyFolder(const std::wstring& folder)
{
    // Opening a folder needs backup semantics; no access right is asked for, so none is refused.
    const win32::UniqueFile file(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.IsValid() || !GetFileInformationByHandle(file.Get(), &information)) {
        return std::nullopt;
    }
    return FolderIdentity{information.dwVolumeSerialNumber,
                          static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

}  // namespace platform
