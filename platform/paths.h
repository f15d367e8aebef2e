#pragma once

// A path: what is at it, whether the system can take it, and the folder relative paths start from.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {

// A file's or folder's attributes, as the system numbers them.
struct FileAttributes {
    static constexpr std::uint32_t kReadOnly = 0x1;
    static constexpr std::uint32_t kHidden = 0x2;
    static constexpr std::uint32_t kSystem = 0x4;
    static constexpr std::uint32_t kDirectory = 0x10;
    static constexpr std::uint32_t kArchive = 0x20;
    // Junctions, symbolic links and mount points: the only way a folder can lead back into a tree.
    static constexpr std::uint32_t kReparsePoint = 0x400;

    std::uint32_t mask = 0;

    bool HasAny(std::uint32_t flags) const { return (mask & flags) != 0; }
    bool IsDirectory() const { return HasAny(kDirectory); }
    bool IsReparsePoint() const { return HasAny(kReparsePoint); }
    bool operator==(const FileAttributes&) const = default;
};

struct PathEntry {
    bool missing = false;
    FileAttributes attributes;
};

// What is at a path: nothing (missing; a dangling link counts as nothing) or its attributes, a
// link's own. A file reached through a link or other reparse point carries kReparsePoint, also
// where the system (Wine) reports a link to a file as a plain file, and whatever the letter case of
// the link's target. None when the system can't tell.
std::optional<PathEntry> LookAt(const std::wstring& path);

// True for an existing file, also one that is locked or opened by another program, or reached
// through a link; false for a folder, a missing path, and a link that leads to a folder, to nothing
// or somewhere the system refuses. Never fails.
bool FileExists(const std::wstring& path);

// The system's path limit in UTF-16 code units, terminating NUL included; a longer path (or search
// pattern) can't be used, here as on Windows without long-path support.
inline bool FitsPathLimit(const std::wstring& path)
{
    return Utf16Length(path) + 1 <= 260;
}

// Makes `folder` the process's current folder; a failure goes unnoticed.
void SetCurrentFolder(const std::wstring& folder);

}  // namespace platform
