#pragma once

#include <string>

namespace platform {

// Full path of the running program's own executable, as the system reports it.
std::wstring OwnProgramPath();

}  // namespace platform
