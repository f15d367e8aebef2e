// Times the launcher's drive search against its floor, a bare recursive listing of the same tree
// through the same listing call as the search (the fastest the system offers), in alternating rounds
// within one process so that neither the program's start nor a drift of the machine's speed counts
// against one of them.
//
// Usage: launcher_search_benchmark <root folder with trailing backslash> <folder expected> <rounds> [target]
// The tree must hold Fambrelune.exe only in the folder the search meets last, so that the search
// lists everything the bare walk lists; a link in it is followed by the search only, to a folder
// the search knows already. The target is the ratio printed beside the result (1.05 unless given).
//
// With --memory search|walk as its first arguments, it instead runs the one or the other once over
// the tree and prints how far its resident memory grew at its peak: run once for each, in
// processes of their own, the two figures compare the search's memory with the bare walk's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/find_program_folder.h"
#include "platform/win32/find_first_entry.h"
#include "platform/win32/windows.h"

// After <windows.h>.
#include <psapi.h>

namespace {

using platform::win32::UniqueFind;

struct TreeSize {
    long long folders = 0;
    long long files = 0;
};

// Links are left out: the bare walk has no guard against their loops.
void ListTree(const std::wstring& folder, TreeSize& size)
{
    WIN32_FIND_DATAW found;
    const UniqueFind find = platform::win32::FindFirstEntry(folder + L"*.*", found);
    if (!find.IsValid()) {
        return;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ++size.files;
        } else if (name != L"." && name != L".." && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            ++size.folders;
            ListTree(folder + found.cFileName + L"\\", size);
        }
    } while (FindNextFileW(find.Get(), &found));
}

double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double TimeMilliseconds(Work work)
{
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

int MeasureMemory(const std::wstring& what, const std::wstring& root, const std::wstring& expected)
{
    const SIZE_T before = MemoryCounters().WorkingSetSize;
    if (what == L"search") {
        const std::wstring found = launcher::FindProgramFolder(root);
        if (found != expected) {
            std::fwprintf(stderr, L"the search found \"%ls\", not \"%ls\"\n", found.c_str(), expected.c_str());
            return 1;
        }
    } else {
        TreeSize size;
        ListTree(root, size);
    }
    const SIZE_T peak = MemoryCounters().PeakWorkingSetSize;
    std::printf("%llu\n", static_cast<unsigned long long>(peak > before ? peak - before : 0));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 5 && std::wstring_view(argv[1]) == L"--memory") {
        return MeasureMemory(argv[2], argv[3], argv[4]);
    }
    if (argc != 4 && argc != 5) {
        std::fputs("usage: launcher_search_benchmark <root\\> <expected folder\\> <rounds> [target]\n", stderr);
        return 2;
    }
    const std::wstring root = argv[1];
    const std::wstring expected = argv[2];
    const int rounds = std::max(1, _wtoi(argv[3]));
    const double target = argc == 5 ? _wtof(argv[4]) : 1.05;

    // One untimed pass of each, so that both meet the same warm caches.
    TreeSize size;
    ListTree(root, size);
    std::wstring found = launcher::FindProgramFolder(root);
    if (found != expected) {
        std::fwprintf(stderr, L"the search found \"%ls\", not \"%ls\"\n", found.c_str(), expected.c_str());
        return 1;
    }

    std::vector<double> searchTimes;
    std::vector<double> walkTimes;
    const auto timeSearch = [&] {
        searchTimes.push_back(TimeMilliseconds([&] { found = launcher::FindProgramFolder(root); }));
    };
    const auto timeWalk = [&] {
        walkTimes.push_back(TimeMilliseconds([&] {
            TreeSize counted;
            ListTree(root, counted);
        }));
    };
    for (int round = 0; round < rounds; ++round) {
        // Taking turns at going first spreads any effect of the order over both.
        if (round % 2 == 0) {
            timeSearch();
            timeWalk();
        } else {
            timeWalk();
            timeSearch();
        }
        std::printf("  round %d: search %.1f ms, bare walk %.1f ms\n", round + 1, searchTimes.back(), walkTimes.back());
    }

    const double search = Median(searchTimes);
    const double walk = Median(walkTimes);
    std::printf("Launcher search over %lld entries (%lld folders), %d rounds\n", size.folders + size.files,
                size.folders, rounds);
    std::printf("  FindProgramFolder median  %8.1f ms\n", search);
    std::printf("  bare walk median (floor)  %8.1f ms\n", walk);
    std::printf("  ratio search / floor      %8.3f (target at most %.2f)\n", search / walk, target);
    return 0;
}
