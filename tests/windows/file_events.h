#pragma once

// A program run while a Unix watcher follows one folder's file events (inotify), the only clock on
// which a gap of microseconds between two file operations can be hit: at a chosen event it kills
// the program, or appends to a file as a second writer would.

#include <string>
#include <vector>

namespace windows_tests {

struct WatchedAction {
    std::string event;      // as WatchedRun::events tells it, "CREATE Fambrelune.ini.new"
    int occurrence = 0;     // the event's occurrence to act at, counted from 1; 0 only records
    std::wstring appendTo;  // empty: kill the program at that event
    std::string appendedBytes;
    // The action waits for the stand-in main application to run, or its start to be recorded this
    // many times: under Wine, a program killed while the shell starts another can leave that one hung.
    std::size_t startsRecorded = 0;
};

struct WatchedRun {
    std::vector<std::string> events;  // "KIND|KIND name", in order
    std::string actedAt;              // the event the watcher acted at, empty when it didn't
};

// Why no watcher can run on this machine (it needs Python); empty when one can.
std::string WhyNoWatcher();

// Starts `program` suspended, lets it run once the watcher watches `folder`, and waits for it to end.
WatchedRun RunWatched(const std::wstring& program, const std::wstring& folder, const WatchedAction& action);

}  // namespace windows_tests
