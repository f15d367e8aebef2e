#pragma once

// What only Wine offers the tests: each Windows path's place in the Unix file system, Unix
// programs started from Windows ones, drive letters mapped through its mount manager, and its
// desktop brought up before the first test.

#include <string>

#include "platform/win32/windows.h"

namespace windows_tests {

// The Unix path Wine gives a Windows path; empty when this is no Wine or Wine has none for it.
std::string UnixPath(const std::wstring& path);

// One argument of the command line Wine splits for a Unix program: in quotes, with inner ones escaped.
std::string UnixArgument(const std::string& text);

// Starts the Unix program (as "Z:\bin\ln") with its whole command line, its own name first, and
// doesn't wait: Wine doesn't follow a Unix program to its end.
void StartUnixProgram(const std::wstring& program, const std::string& commandLine);

// Starts Wine's desktop (explorer.exe /desktop, as Wine does for a session's first window) and waits
// until it is up, however long that takes. Wine itself waits 10 s for it and leaves the process that
// gave up without windows: on a loaded machine, the first program to show an error box. The desktop
// then stays up while a program of the session runs: the test program, for the whole run. False,
// having said why, when it doesn't come up.
bool StartTheDesktop();

// A folder seen as a drive letter of the given type (DRIVE_FIXED, DRIVE_CDROM), for as long as the
// object lives.
class MappedDrive {
public:
    MappedDrive(wchar_t letter, const std::wstring& folder, UINT type = DRIVE_FIXED);
    ~MappedDrive();
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

private:
    wchar_t letter_;
};

}  // namespace windows_tests
