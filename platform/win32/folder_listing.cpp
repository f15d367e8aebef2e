#include "platform/folder_listing.h"

#include <algorithm>
#include <iterator>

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

bool FolderListing::Opened() const
{
    return state_->find.IsValid();
}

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

namespace {

std::array<std::uint8_t, 16> FileIdBytes(std::uint64_t low, std::uint64_t high)
{
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t at = 0; at < 8; ++at) {
        bytes[at] = static_cast<std::uint8_t>(low >> (8 * at));
        bytes[8 + at] = static_cast<std::uint8_t>(high >> (8 * at));
    }
    return bytes;
}

struct FileId {
    std::uint64_t volumeSerial = 0;
    std::array<std::uint8_t, 16> file{};
};

// The 128-bit id that ReFS needs; the 64-bit index where the system has no such id.
std::optional<FileId> FileIdOf(HANDLE folder)
{
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(folder, FileIdInfo, &id, sizeof id)) {
        FileId result{id.VolumeSerialNumber, {}};
        std::copy(std::begin(id.FileId.Identifier), std::end(id.FileId.Identifier), result.file.begin());
        if (result.file != std::array<std::uint8_t, 16>{}) {
            return result;
        }
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(folder, &information)) {
        return std::nullopt;
    }
    return FileId{
        information.dwVolumeSerialNumber,
        FileIdBytes(static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow, 0)};
}

std::optional<std::wstring> FinalPath(HANDLE folder, DWORD form)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()), form);
    if (length >= path.size()) {
        path.resize(length);
        length = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()), form);
    }
    if (length == 0 || length >= path.size()) {
        return std::nullopt;
    }
    path.resize(length);
    return path;
}

// The name of the volume in the form given: the folder's final path without its path on the volume.
std::optional<std::wstring> VolumeName(HANDLE folder, DWORD form)
{
    const auto full = FinalPath(folder, form);
    const auto onVolume = FinalPath(folder, VOLUME_NAME_NONE);
    if (!full || !onVolume || !full->ends_with(*onVolume) || full->size() == onVolume->size()) {
        return std::nullopt;
    }
    return full->substr(0, full->size() - onVolume->size());
}

// std::to_wstring would bring the C library's formatted output into the programs, a tenth of their size.
std::wstring Hexadecimal(std::uint64_t number)
{
    std::wstring digits(16, L'0');
    for (wchar_t& digit : digits) {
        digit = L"0123456789ABCDEF"[number >> 60];
        number <<= 4;
    }
    return digits;
}

// Volumes cloned from one image share their serial, and file systems that Wine reaches without a
// drive letter all report serial 0 and their own inode numbers: the serial only tells volumes
// apart together with the volume's name. Windows names the device; Wine only the place the volume
// is mounted at, and not even that for the mount point itself, whose own final path then stands
// for it: no other folder's volume is named by a path to a folder of its own.
std::optional<std::wstring> VolumeOf(HANDLE folder, std::uint64_t serial)
{
    auto name = VolumeName(folder, VOLUME_NAME_NT);
    if (!name) {
        name = VolumeName(folder, VOLUME_NAME_DOS);
    }
    if (!name) {
        name = FinalPath(folder, VOLUME_NAME_DOS);
    }
    if (!name) {
        return std::nullopt;
    }
    return Hexadecimal(serial) + L"|" + *name;
}

}  // namespace

std::optional<FolderIdentity> IdentifyFolder(const std::wstring& folder, bool nameVolume)
{
    // Opening a folder needs backup semantics; no access right is asked for, so none is refused.
    const win32::UniqueFile file(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsValid()) {
        return std::nullopt;
    }
    const auto id = FileIdOf(file.Get());
    if (!id) {
        return std::nullopt;
    }
    FolderIdentity identity{L"", id->file};
    if (nameVolume) {
        auto volume = VolumeOf(file.Get(), id->volumeSerial);
        if (!volume) {
            return std::nullopt;
        }
        identity.volume = std::move(*volume);
    }
    return identity;
}

}  // namespace platform
