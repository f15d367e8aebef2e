#include "launcher/program_file.h"

#include "platform/paths.h"
#include "platform/shell.h"

namespace launcher {

const std::wstring kProgramFile = L"Fambrelune.exe";

ProgramCheck CheckProgram(const std::wstring& folder)
{
    const std::wstring program = folder + kProgramFile;
    // The shell can't start a program whose path, with its NUL, passes the path limit.
    if (!platform::FitsPathLimit(program) || platform::ShellWouldExpand(program)) {
        return ProgramCheck::PathUnfit;
    }
    return platform::FileExists(program) ? ProgramCheck::Startable : ProgramCheck::NotAFile;
}

}  // namespace launcher
