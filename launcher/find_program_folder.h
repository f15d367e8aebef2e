#pragma once

#include <string>

namespace launcher {

// The first folder of the tree below `folder` (which ends with a backslash) that directly holds
// "Fambrelune.exe" with a path short enough to start it, searched depth-first in the file system's
// order; empty text when none does.
std::wstring FindProgramFolder(const std::wstring& folder);

}  // namespace launcher
