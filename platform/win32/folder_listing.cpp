#include "platform/folder_listing.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "platform/text.h"
#include "platform/win32/find_first_entry.h"
#include "platform/win32/path_handles.h"

namespace platform {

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

namespace {

// Entries of a listing with ids, aligned as they need.
using ListingBuffer = std::vector<std::uint64_t>;
constexpr std::size_t kListingBufferWords = 64 * 1024 / sizeof(std::uint64_t);

// A search lists one folder a level at a time: buffers handed back are handed out again, one a
// level, since one made afresh for each folder costs almost half the listing again.
std::vector<std::unique_ptr<ListingBuffer>>& SpareBuffers()
{
    static std::vector<std::unique_ptr<ListingBuffer>> spare;
    return spare;
}

std::unique_ptr<ListingBuffer> TakeBuffer()
{
    auto& spare = SpareBuffers();
    if (spare.empty()) {
        return std::make_unique<ListingBuffer>(kListingBufferWords);
    }
    std::unique_ptr<ListingBuffer> buffer = std::move(spare.back());
    spare.pop_back();
    return buffer;
}

bool IsRefusedAsUnknown(DWORD error)
{
    return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_LEVEL || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION;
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
const Info& EntryAt(const ListingBuffer& buffer, std::size_t offset)
{
    return *reinterpret_cast<const Info*>(reinterpret_cast<const std::byte*>(buffer.data()) + offset);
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
    win32::UniqueFile folder;
    FILE_INFO_BY_HANDLE_CLASS listing = FileIdExtdDirectoryInfo;
    std::unique_ptr<ListingBuffer> buffer;
    std::size_t nextOffset = 0;
    bool holdsEntries = false;

    win32::UniqueFind find;
    WIN32_FIND_DATAW found{};
    bool holdsUnreadEntry = false;

    ~State()
    {
        if (buffer) {
            SpareBuffers().push_back(std::move(buffer));
        }
    }

    bool Fetch()
    {
        nextOffset = 0;
        holdsEntries =
            GetFileInformationByHandleEx(folder.Get(), listing, buffer->data(),
                                         static_cast<DWORD>(buffer->size() * sizeof(std::uint64_t))) != FALSE;
        return holdsEntries;
    }

    void ListWithoutIds(const std::wstring& path)
    {
        find = win32::FindFirstEntry(path + L"*.*", found);
        holdsUnreadEntry = find.IsValid();
    }

    // The first batch of entries, with the 128-bit ids that ReFS needs and that opening a folder
    // gives, or the 64-bit ones where those are refused (FAT, Wine, before Windows 8; Wine refuses
    // without a call to the file system). False when the system knows neither.
    bool FetchFirst()
    {
        for (const FILE_INFO_BY_HANDLE_CLASS idListing : {FileIdExtdDirectoryInfo, FileIdBothDirectoryInfo}) {
            listing = idListing;
            if (Fetch() || !IsRefusedAsUnknown(GetLastError())) {
                return true;  // entries, or an empty folder, or one whose listing ends here
            }
        }
        return false;
    }
};

FolderListing::FolderListing(const std::wstring& folder, FileIds fileIds) : state_(std::make_unique<State>())
{
    if (!FitsPathLimit(folder + L"*.*")) {
        return;
    }
    // Wine's listing with ids makes each entry's short name too, which the plain call leaves out.
    if (fileIds == FileIds::LeftOut) {
        state_->ListWithoutIds(folder);
        return;
    }
    // Listing is the one right asked for: a folder refused costs this one open.
    state_->folder =
        win32::UniqueFile(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, win32::kAnySharing, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!state_->folder.IsValid()) {
        return;
    }
    state_->buffer = TakeBuffer();
    if (!state_->FetchFirst()) {
        state_->folder = win32::UniqueFile();
        state_->ListWithoutIds(folder);
    }
}

FolderListing::~FolderListing() = default;

bool FolderListing::Opened() const
{
    return state_->folder.IsValid() || state_->find.IsValid();
}

bool FolderListing::Next(DirectoryEntry& entry)
{
    State& state = *state_;
    if (state.folder.IsValid()) {
        if (!state.holdsEntries && !state.Fetch()) {
            return false;
        }
        std::size_t following = 0;
        if (state.listing == FileIdExtdDirectoryInfo) {
            const auto& info = EntryAt<FILE_ID_EXTD_DIR_INFO>(*state.buffer, state.nextOffset);
            ReadEntry(info, entry);
            std::copy(std::begin(info.FileId.Identifier), std::end(info.FileId.Identifier), entry.fileId.begin());
            following = info.NextEntryOffset;
        } else {
            const auto& info = EntryAt<FILE_ID_BOTH_DIR_INFO>(*state.buffer, state.nextOffset);
            ReadEntry(info, entry);
            entry.fileId = FileIdBytes(static_cast<std::uint64_t>(info.FileId.QuadPart), 0);
            following = info.NextEntryOffset;
        }
        state.holdsEntries = following != 0;
        state.nextOffset += following;
        return true;
    }
    if (!state.holdsUnreadEntry && (!state.find.IsValid() || !FindNextFileW(state.find.Get(), &state.found))) {
        return false;
    }
    state.holdsUnreadEntry = false;
    entry.name = state.found.cFileName;
    entry.attributes = {state.found.dwFileAttributes};
    entry.fileId = {};
    return true;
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
