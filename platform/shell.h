#pragma once

#include <string>

namespace platform {

// Starts `file` through the shell's "open" verb with no parameters, in `folder`, restored, and
// returns at once without waiting for it or looking at the outcome.
void OpenWithShell(const std::wstring& file, const std::wstring& folder);

// Whether the shell, handed this path, would start another: it replaces each %NAME% whose NAME is
// an environment variable by its value.
bool ShellWouldExpand(const std::wstring& path);

}  // namespace platform
