#pragma once

// A folder's entries, and what makes a folder the same folder whatever path leads to it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/paths.h"

namespace platform {

struct DirectoryEntry {
    std::wstring name;
    FileAttributes attributes;
    // The entry's file id on the listed folder's volume, as the folder's identity gives it; all
    // zero where the listing gives none. A link's may be its own or its target's, as systems differ.
    std::array<std::uint8_t, 16> fileId{};
};

// Why a folder couldn't be listed at all.
enum class ListingFailure {
    NoSuchFolder,  // missing, or not a folder
    Refused,       // its own access rules, or those of the link it is reached through
    TooLong,       // its search pattern passes the path limit
    Other,
};

// Lists every entry of a folder (ending with a backslash) as the pattern "*.*" would, "." and ".."
// left out: hidden, system and directory entries included, in the file system's own order, with
// their file ids when asked (where the system gives them), which costs a little more. A folder that
// can't be listed lists nothing and says why; a failure to fetch the next entry ends the listing as
// if it had reached its end.
class FolderListing {
public:
    enum class FileIds { LeftOut, Listed };

    FolderListing(const std::wstring& folder, FileIds fileIds);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    [[nodiscard]] bool Next(DirectoryEntry& entry);
    // Why the folder couldn't be listed; none when it could.
    std::optional<ListingFailure> Failure() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What makes a folder the same folder whatever path leads to it: the volume it lies on, and its
// file id there (128 bits where the system has them, the 64-bit index elsewhere).
struct FolderIdentity {
    std::wstring volume;
    std::array<std::uint8_t, 16> file{};
};

// The identity of the folder a path leads to, links followed. With `nameVolume` false the caller
// knows the volume already (a folder that is neither a link nor a mount point lies on its parent's)
// and `volume` is left empty. None when the identity is uncertain: the folder can't be opened, or
// the system doesn't say which folder it is.
std::optional<FolderIdentity> IdentifyFolder(const std::wstring& folder, bool nameVolume);

}  // namespace platform
