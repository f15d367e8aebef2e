#pragma once

// Single files taken whole: read, created, copied, swapped in and deleted, never through a link,
// for callers that must keep a file intact whatever happens on the way.

#include <optional>
#include <string>

#include "platform/paths.h"

namespace platform {

// The file's bytes, a link followed; none when it can't be read whole (missing, held open by
// another program, too large to hold in memory).
std::optional<std::string> ReadWholeFile(const std::wstring& path);

enum class Creation { kCreated, kNameTaken, kFailed };

// Creates a file holding `bytes` with the given attributes (none for the system's default), on the
// medium when this returns. Never touches anything already at `path`, a link or dangling link
// included (kNameTaken). A creation that fails leaves nothing at `path`; one stopped part-way, the
// program killed, leaves nothing either where the system lets a file be marked to go on close,
// else a partial file.
Creation CreateNewFile(const std::wstring& path, const std::string& bytes, FileAttributes attributes);

// Copies a file with its named streams (among them the mark of a document that came from the
// internet), its attributes and the time of its last change, failing rather than replacing one
// already at `to`; creates no folder. A copy that fails, even part-way, leaves nothing of its
// own at `to`: a file there afterwards is the whole copy or one this copy didn't make. The outcome
// is deliberately not reported: callers look at the files afterwards.
void CopyFileNoReplace(const std::wstring& from, const std::wstring& to);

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
