#pragma once

#include <string>

namespace platform {

// True for an existing file, also one that is locked or opened by another program; false for a
// folder and for a missing path. Never fails.
bool FileExists(const std::wstring& path);

// Copies a file with its named streams (among them the mark of a document that came from the
// internet), its attributes and the time of its last change, failing rather than replacing one
// already at `to`; creates no folder. A copy that fails, even part-way, leaves nothing of its
// own at `to`: a file there afterwards is the whole copy or one this copy didn't make. The outcome
// is deliberately not reported: callers look at the files afterwards.
void CopyFileNoReplace(const std::wstring& from, const std::wstring& to);

// Makes `folder` the process's current folder; a failure goes unnoticed.
void SetCurrentFolder(const std::wstring& folder);

}  // namespace platform
