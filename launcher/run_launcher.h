#pragma once

namespace launcher {

// Finds the main application on the launcher's own drive, starts it and remembers its folder in
// the drive's settings file; shows one error box when it can't. Returns the exit code, always 0.
int RunLauncher();

}  // namespace launcher
