#include "platform/folder_listing.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/listing_fallback.h"
#include "platform/text.h"
#include "platform/win32/find_first_entry.h"
#include "platform/win32/path_handles.h"

namespace platform {

namespace win32 {

UniqueFind FindFirstEntry(const std::wstring& pattern, WIN32_FIND_DATAW& found)
{
    UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    if (!find.IsValid() && WorthListingPlainly(GetLastError())) {
        find = UniqueFind(
            FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0));
    }
    return find;
}

}  // namespace win32

namespace {

// Entries of a listing with ids, aligned as they need: 64 KB, which one call fills with a few
// hundred entries.
constexpr std::size_t kListingBufferWords = 64 * 1024 / sizeof(std::uint64_t);

bool IsDotEntry(const std::wstring& name)
{
    return name == L"." || name == L"..";
}

std::array<std::uint8_t, 16> FileIdBytes(std::uint64_t low, std::uint64_t high)
{
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t at = 0; at < 8; ++at) {
        bytes[at] = static_cast<std::uint8_t>(low >> (8 * at));
        bytes[8 + at] = static_cast<std::uint8_t>(high >> (8 * at));
    }
    return bytes;
}

template <typename Info>
const Info& EntryAt(const std::uint64_t* buffer, std::size_t offset)
{
    return *reinterpret_cast<const Info*>(reinterpret_cast<const std::byte*>(buffer) + offset);
}

template <typename Info>
void ReadEntry(const Info& info, DirectoryEntry& entry)
{
    entry.name.assign(info.FileName, info.FileNameLength / sizeof(wchar_t));
    entry.attributes = {info.FileAttributes};
}

}  // namespace

// A listing through the folder's own handle, which gives each entry's file id with its name in the
// order of FindFirstFileExW, built on the same call; where the system has no such listing, that call.
struct FolderListing::State {
    std::optional<ListingFailure> failure;

    win32::UniqueFile folder;
    FILE_INFO_BY_HANDLE_CLASS listing = FileIdExtdDirectoryInfo;
    // Left unfilled: the system writes what it gives.
    std::unique_ptr<std::uint64_t[]> buffer;
    std::size_t nextOffset = 0;
    bool holdsEntries = false;

    win32::UniqueFind find;
    WIN32_FIND_DATAW found{};
    bool holdsUnreadEntry = false;

    bool Fetch()
    {
        nextOffset = 0;
        holdsEntries =
            GetFileInformationByHandleEx(folder.Get(), listing, buffer.get(),
                                         static_cast<DWORD>(kListingBufferWords * sizeof(std::uint64_t))) != FALSE;
        return holdsEntries;
    }

    void ListWithoutIds(const std::wstring& path)
    {
        find = win32::FindFirstEntry(path + L"*.*", found);
        holdsUnreadEntry = find.IsValid();
        if (!find.IsValid()) {
            failure = ListingFailureOf(GetLastError());
        }
    }

    // Listing is the one right asked for: a folder refused costs this one open.
    void ListWithIds(const std::wstring& path)
    {
        folder = win32::UniqueFile(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, win32::kAnySharing,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!folder.IsValid()) {
            failure = ListingFailureOf(GetLastError());
            return;
        }
        buffer = std::make_unique_for_overwrite<std::uint64_t[]>(kListingBufferWords);
        if (!FetchFirst()) {
            folder = win32::UniqueFile();
            buffer.reset();
            ListWithoutIds(path);
        }
    }

    // The first batch of entries, with the 128-bit ids that ReFS needs and that opening a folder
    // gives, or the 64-bit ones where those are refused (FAT, Wine, before Windows 8; Wine refuses
    // without a call to the file system). False when the system refuses both.
    bool FetchFirst()
    {
        for (const FILE_INFO_BY_HANDLE_CLASS idListing : {FileIdExtdDirectoryInfo, FileIdBothDirectoryInfo}) {
            listing = idListing;
            if (Fetch() || !WorthListingWithoutThoseIds(GetLastError())) {
                return true;  // entries, or a folder without any
            }
        }
        return false;
    }

    // The next entry the system gives, dots included.
    bool NextListed(DirectoryEntry& entry)
    {
        if (folder.IsValid()) {
            if (!holdsEntries && !Fetch()) {
                return false;
            }
            std::size_t following = 0;
            if (listing == FileIdExtdDirectoryInfo) {
                const auto& info = EntryAt<FILE_ID_EXTD_DIR_INFO>(buffer.get(), nextOffset);
                ReadEntry(info, entry);
                std::copy(std::begin(info.FileId.Identifier), std::end(info.FileId.Identifier), entry.fileId.begin());
                following = info.NextEntryOffset;
            } else {
                const auto& info = EntryAt<FILE_ID_BOTH_DIR_INFO>(buffer.get(), nextOffset);
                ReadEntry(info, entry);
                entry.fileId = FileIdBytes(static_cast<std::uint64_t>(info.FileId.QuadPart), 0);
                following = info.NextEntryOffset;
            }
            holdsEntries = following != 0;
            nextOffset += following;
            return true;
        }
        if (!holdsUnreadEntry && (!find.IsValid() || !FindNextFileW(find.Get(), &found))) {
            return false;
        }
        holdsUnreadEntry = false;
        entry.name = found.cFileName;
        entry.attributes = {found.dwFileAttributes};
        entry.fileId = {};
        return true;
    }
};

FolderListing::FolderListing(const std::wstring& folder, FileIds fileIds) : state_(std::make_unique<State>())
{
    if (!FitsPathLimit(folder + L"*.*")) {
        state_->failure = ListingFailure::TooLong;
        return;
    }
    // Wine's listing with ids makes each entry's short name too, which the plain call leaves out.
    if (fileIds == FileIds::LeftOut) {
        state_->ListWithoutIds(folder);
    } else {
        state_->ListWithIds(folder);
    }
}

FolderListing::~FolderListing() = default;

std::optional<ListingFailure> FolderListing::Failure() const
{
    return state_->failure;
}

bool FolderListing::Next(DirectoryEntry& entry)
{
    while (state_->NextListed(entry)) {
        if (!IsDotEntry(entry.name)) {
            return true;
        }
    }
    return false;
}

namespace {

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

// The name of the volume in the form given: the folder's final path without its path on the volume.
std::optional<std::wstring> VolumeName(HANDLE folder, DWORD form)
{
    const auto full = win32::FinalPath(folder, form);
    const auto onVolume = win32::FinalPath(folder, VOLUME_NAME_NONE);
    if (!full || !onVolume || !full->ends_with(*onVolume) || full->size() == onVolume->size()) {
        return std::nullopt;
    }
    return full->substr(0, full->size() - onVolume->size());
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
        name = win32::FinalPath(folder, VOLUME_NAME_DOS);
    }
    if (!name) {
        return std::nullopt;
    }
    return Hexadecimal(serial) + L"|" + *name;
}

}  // namespace

std::optional<FolderIdentity> IdentifyFolder(const std::wstring& folder, bool nameVolume)
{
    const win32::UniqueFile file = win32::OpenToLook(folder);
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
