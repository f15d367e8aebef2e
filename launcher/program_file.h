#pragma once

#include <string>

namespace launcher {

extern const std::wstring kProgramFile;

enum class ProgramCheck {
    Startable,
    // The shell wouldn't start this very file by this path: too long, or holding a %NAME% it would
    // expand. Another path to the folder may do.
    PathUnfit,
    // No file by that name, or one the file test refuses.
    NotAFile,
};

// The test a folder's program passes before it is started: the search takes a folder only when its
// program passes it, so that what is found is what can be started.
ProgramCheck CheckProgram(const std::wstring& folder);

}  // namespace launcher
