// Times the launcher's quickest start, the remembered folder holding the program and the settings
// file holding it already, against its floor, a bare shell start of the same program from the same
// folder, each a whole process from its creation to its end, in alternating rounds so that a drift
// of the machine's speed counts against neither, each program first in every other round.
//
// Given a settings file and a master copy of it, it instead times a start that rewrites the file:
// before each run the file is put back from the master (its write time kept), and the floor writes
// the folder there with one plain profile write after its shell start.
//
// Usage: launcher_start_benchmark <Demarreur.exe> <bare_shell_start.exe> <program folder\> <rounds>
//            [<settings file> <master copy> <target>]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/windows.h"

namespace {

using UniqueObject = platform::win32::UniqueHandle<platform::win32::ObjectTraits>;

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// Milliseconds from the process's creation to its end; negative when it can't be started.
double TimedRun(const std::wstring& program, std::wstring commandLine)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        return -1;
    }
    const UniqueObject process(started.hProcess), thread(started.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5 && argc != 8) {
        std::fputs(
            "usage: launcher_start_benchmark <Demarreur.exe> <bare_shell_start.exe> <folder\\> <rounds> "
            "[<settings file> <master copy> <target>]\n",
            stderr);
        return 2;
    }
    const std::wstring launcher = argv[1];
    const std::wstring bare = argv[2];
    const std::wstring folder = argv[3];
    const int rounds = std::max(1, _wtoi(argv[4]));
    const bool rewrites = argc == 8;
    const std::wstring settings = rewrites ? argv[5] : L"";
    const std::wstring master = rewrites ? argv[6] : L"";
    const double target = rewrites ? _wtof(argv[7]) : 1.05;
    const std::wstring bareCommand = L"\"" + bare + L"\" " + folder + (rewrites ? L" \"" + settings + L"\"" : L"");
    const auto run = [&](const std::wstring& program, const std::wstring& commandLine) {
        if (rewrites && !CopyFileW(master.c_str(), settings.c_str(), FALSE)) {
            return -1.0;
        }
        return TimedRun(program, commandLine);
    };
    std::vector<double> launcherTimes;
    std::vector<double> bareTimes;
    for (int round = 0; round < rounds; ++round) {
        // Each program goes first in every other round: on a loaded machine the run that follows
        // another overlaps the end of that one's started program.
        if (round % 2 == 0) {
            launcherTimes.push_back(run(launcher, L"\"" + launcher + L"\""));
            bareTimes.push_back(run(bare, bareCommand));
        } else {
            bareTimes.push_back(run(bare, bareCommand));
            launcherTimes.push_back(run(launcher, L"\"" + launcher + L"\""));
        }
        if (launcherTimes.back() < 0 || bareTimes.back() < 0) {
            std::fputs("a program could not be started\n", stderr);
            return 1;
        }
        std::printf("  round %d: launcher %.1f ms, floor %.1f ms\n", round + 1, launcherTimes.back(), bareTimes.back());
    }
    const double launcherMedian = Median(launcherTimes);
    const double bareMedian = Median(bareTimes);
    if (rewrites) {
        std::printf("Launcher's start rewriting the settings file, %d rounds\n", rounds);
    } else {
        std::printf("Launcher's quickest start, %d rounds\n", rounds);
    }
    std::printf("  %-50s %8.1f ms\n", "Demarreur.exe median", launcherMedian);
    std::printf("  %-50s %8.1f ms\n",
                rewrites ? "bare shell start and plain profile write (floor)" : "bare shell start median (floor)",
                bareMedian);
    std::printf("  %-50s %8.3f (target at most %.2f)\n", "ratio launcher / floor", launcherMedian / bareMedian, target);
    return 0;
}
