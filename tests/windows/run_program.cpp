// For the demo: runs a program with no arguments as the tests do, prints each error box it shows
// (then closes it with OK) and its exit code.
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/windows/program_run.h"
#include "tests/windows/throwaway_prefix.h"
#include "tests/windows/utf8.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: run_program <program>\n", stderr);
        return 2;
    }
    if (!windows_tests::InThrowawayPrefix()) {
        return 1;
    }
    const windows_tests::ProgramRun run = windows_tests::RunProgram(argv[1]);
    for (const windows_tests::ErrorBoxSeen& box : run.errorBoxes) {
        std::printf("error box \"%s\":\n%s\n", windows_tests::Utf8(box.caption).c_str(),
                    windows_tests::Utf8(box.text).c_str());
    }
    std::printf("exit code %lu%s\n", run.exitCode, run.timedOut ? " (stopped: it ran too long)" : "");
    return run.timedOut ? 1 : 0;
}
