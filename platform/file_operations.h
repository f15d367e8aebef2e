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
// file. None when the system can't tell.
std::optional<PathEntry> LookAt(const std::wstring& path);

// The file's bytes, a link followed; none when it can't be read whole (missing, held open by
// another program, too large to hold in memory).
std::optional<std::string> ReadWholeFile(const std::wstring& path);

enum class Creation { kCreated, kNameTaken, kFailed };

// Creates a file holding `bytes` with the given attributes (0 for none). Never touches anything
// already at `path`, a link or dangling link included (kNameTaken). A creation that fails or is
// stopped part-way, the program killed included, leaves nothing at `path`.
Creation CreateNewFile(const std::wstring& path, const std::string& bytes, std::uint32_t attributes);

// Puts `replacement` in `file`'s place, `file`'s attributes kept; a swap the system leaves
// half-way, `file` gone, is completed. False when it can't: `file` is then as it was, or gone with
// `replacement` still under its own name. Never to be called on a link: the system may replace
// the link (Windows) or delete its target (Wine).
[[nodiscard]] bool ReplaceFileKeepingAttributes(const std::wstring& file, const std::wstring& replacement);

// Writes `bytes` over an existing file's content in place, a link followed, its name and
// attributes kept; false when it can't be opened or written whole.
[[nodiscard]] bool RewriteFile(const std::wstring& path, const std::string& bytes);

// Deletes a file; never a folder, a link, or what a link leads to (false then, and on failure).
bool DeleteFileNotThroughLink(const std::wstring& path);

// The bytes the caller may still write on the medium holding `folder`; none when unknown.
std::optional<std::uint64_t> FreeSpace(const std::wstring& folder);

}  // namespace platform
