#pragma once

#include <string>

namespace platform {

// Starts `file` through the shell's "open" verb with no parameters, in `folder`, restored, and
// returns at once without waiting for it or looking at the outcome.
void OpenWithShell(const std::wstring& file, const std::wstring& folder);

}  // namespace platform
