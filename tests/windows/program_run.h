#pragma once

// Runs of a program with its error boxes read and closed, and the stand-in main application's
// record of its starts.

#include <string>
#include <vector>

#include "platform/win32/windows.h"

namespace windows_tests {

struct ErrorBoxSeen {
    std::wstring caption;
    std::wstring text;
};

struct ProgramRun {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::vector<ErrorBoxSeen> errorBoxes;  // each read, then closed with OK
};

// Starts a program with no arguments, in `currentFolder` when one is given, and waits for it to
// end, closing every error box it shows.
ProgramRun RunProgram(const std::wstring& program, const std::wstring& currentFolder = L"");
// Reports each error box of the run as a failure of the test.
void ExpectNoErrorBox(const ProgramRun& run);

// The stand-in main application appends "<its path>|<its current folder>" for each start.
struct Start {
    std::wstring program;
    std::wstring currentFolder;
};

class StartRecord {
public:
    StartRecord();
    ~StartRecord();
    StartRecord(const StartRecord&) = delete;
    StartRecord& operator=(const StartRecord&) = delete;

    // The starts recorded so far, waiting up to a few seconds for `expected` of them.
    std::vector<Start> Starts(std::size_t expected) const;

private:
    std::wstring file_;
};

}  // namespace windows_tests
