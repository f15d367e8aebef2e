#pragma once

// Single files taken whole: read, created, swapped in and deleted, never through a link, for
// callers that must keep a file intact whatever happens on the way.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// File attributes as the system numbers them; a folder's and a reparse point's are DirectoryEntry's.
inline constexpr std::uint32_t kReadOnlyAttribute = 0x1;
inline constexpr std::uint32_t kHiddenAttribute = 0x2;
inline constexpr std::uint32_t kSystemAttribute = 0x4;
inline constexpr std::uint32_t kArchiveAttribute = 0x20;

struct PathEntry {
    bool missing = false;
    std::uint32_t attributes = 0;
};

// What is at a path: nothing (missing; a dangling link counts as nothing) or its attributes, a
// link's own. A file reached through a link or other reparse point carries
// DirectoryEntry::kReparsePoint, also where the system (Wine) reports a link to a file as a plain
// file, and whatever the letter case of the link's target. None when the system can't tell.
std::optional<PathEntry> LookAt(const std::wstring& path);

// The file's bytes, a link followed; none when it can't be read whole (missing, held open by
// another program, too large to hold in memory).
std::optional<std::string> ReadWholeFile(const std::wstring& path);

enum class Creation { kCreated, kNameTaken, kFailed };

// Creates a file holding `bytes` with the given attributes (0 for none), on the medium when this
// returns. Never touches anything already at `path`, a link or dangling link included (kNameTaken).
// A creation that fails leaves nothing at `path`; one stopped part-way, the program killed, leaves
// nothing either where the system lets a file be marked to go on close, else a partial file.
Creation CreateNewFile(const std::wstring& path, const std::string& bytes, std::uint32_t attributes);

// Puts `replacement` in `file`'s place in one step, `file`'s attributes kept; other names of a
// file with hard links keep the old content. A swap the system leaves half-way, `file` gone, is
// completed. False when it can't: `file` is then as it was, or gone with
// `replacement` still under its own name. Never to be called on a link: the system may replace
// the link (Windows) or delete its target (Wine).
[[nodiscard]] bool ReplaceFileKeepingAttributes(const std::wstring& file, const std::wstring& replacement);

// Gives `from` the name `to`, in one step, when nothing at all holds `to`, a dangling link
// included; false otherwise, `from` then as it was.
[[nodiscard]] bool MoveToFreeName(const std::wstring& from, const std::wstring& to);

// Deletes a file; never a folder, a link, or what a link leads to (false then, and on failure).
bool DeleteFileNotThroughLink(const std::wstring& path);

}  // namespace platform
