/*
 * Runs a Windows program under Wine while a Python script on the Unix side records the file events
 * of one folder and, at a chosen point, kills the program or appends bytes to a file. RunWatched
 * creates the program suspended, starts the script, and lets the program run only once the script
 * is listening. The two sides meet through files in a work folder: "ready" opens the run and
 * "events" brings back the result, which is split into a WatchedRun.
 */
#include "tests/windows/file_events.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/windows/environment.h"
#include "tests/windows/files.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

// Needs the types windows.h declares.
#include <tlhelp32.h>

namespace windows_tests {

namespace {

// The watcher: finds the program's Unix process (the newest Demarreur.exe of this Wine prefix),
// watches the folder, says it is ready, and acts at the chosen occurrence of the chosen event, or
// at the first event after it once the starts are recorded. It ends with the program, and writes what it saw.
const char* const kWatcher = R"(
import ctypes, os, select, signal, struct, sys, threading, time
folder, target, occurrence, append_to, appended, record, starts, ready, log = sys.argv[1:10]
occurrence, starts = int(occurrence), int(starts)
prefix = ('WINEPREFIX=' + os.environ.get('WINEPREFIX', '')).encode()
def program(name=b'demarreur.exe'):
    best = None
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            command = open('/proc/%s/cmdline' % pid, 'rb').read().lower()
            environment = open('/proc/%s/environ' % pid, 'rb').read().split(b'\0')
            start = int(open('/proc/%s/stat' % pid).read().rsplit(')', 1)[1].split()[19])
        except OSError:
            continue
        if int(pid) != os.getpid() and name in command and prefix in environment:
            if best is None or start > best[0]:
                best = (start, int(pid))
    return best and best[1]
def ended(pid):
    try:
        return open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()[0] in 'ZX'
    except OSError:
        return True
def recorded():
    try:
        return open(record, 'rb').read().count(b'\n') >= starts
    except OSError:
        return starts == 0
started = threading.Event()
def watch_start():
    while not started.is_set():
        if recorded() or program(b'fambrelune.exe'):
            started.set()
        time.sleep(0.002)
kinds = {0x1: 'ACCESS', 0x2: 'MODIFY', 0x4: 'ATTRIB', 0x8: 'CLOSE_WRITE', 0x10: 'CLOSE_NOWRITE', 0x20: 'OPEN',
         0x40: 'MOVED_FROM', 0x80: 'MOVED_TO', 0x100: 'CREATE', 0x200: 'DELETE'}
pid, deadline = None, time.time() + 20
while pid is None and time.time() < deadline:
    pid = program() or time.sleep(0.05)
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init()
libc.inotify_add_watch(watch, folder.encode(), 0xFFF)
threading.Thread(target=watch_start, daemon=True).start()
open(ready, 'w').close()
seen, acted, matched, deadline = [], None, 0, time.time() + 90
while pid and time.time() < deadline:
    if not select.select([watch], [], [], 0.02)[0]:
        if ended(pid):
            break
        continue
    data, at_byte = os.read(watch, 65536), 0
    while at_byte < len(data):
        _, mask, _, length = struct.unpack_from('iIII', data, at_byte)
        name = data[at_byte + 16:at_byte + 16 + length].rstrip(b'\0').decode('utf-8', 'replace')
        at_byte += 16 + length
        seen.append('|'.join(kind for bit, kind in kinds.items() if mask & bit) + ' ' + name)
        matched += seen[-1].replace(' ', '/') == target
        if not acted and occurrence and matched >= occurrence and started.is_set():
            acted = seen[-1]
            if append_to:
                with open(append_to, 'ab') as file:
                    file.write(appended.encode('latin-1').decode('unicode_escape').encode('latin-1'))
            else:
                os.kill(pid, signal.SIGKILL)
with open(log + '.part', 'w') as file:
    file.write('acted ' + (acted or '') + '\n' + ''.join(event + '\n' for event in seen))
os.rename(log + '.part', log)
)";

// The event with its space as a slash, which no name holds: one word on the Unix command line.
std::string Slashed(std::string event)
{
    // The script makes the same replacement in each event it sees before comparing, so names with
    // spaces match too: "CREATE mes notes.txt" is "CREATE/mes/notes.txt" on both sides.
    std::replace(event.begin(), event.end(), ' ', '/');
    return event;
}

bool WaitFor(const std::wstring& file, std::chrono::seconds limit)
{
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Looks once more, so a file that appeared during the last sleep still counts.
    return Exists(file);
}

// Under Wine a program killed while the shell starts another can leave that one hung, holding the
// output the test program inherited (its runner then never sees it end): given two seconds to end,
// the stand-in main application is ended.
void EndHungStandIns()
{
    const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // INVALID_HANDLE_VALUE when none
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    // With an invalid snapshot the first call fails and the loop has no turns.
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, L"Fambrelune.exe", -1, TRUE) != CSTR_EQUAL) {
            continue;
        }
        // Null when the process has already ended, which leaves nothing to do.
        const UniqueObject process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process.Get() != nullptr && WaitForSingleObject(process.Get(), 2000) == WAIT_TIMEOUT) {
            TerminateProcess(process.Get(), 1);
            // TerminateProcess returns before the process is gone; this gives it up to five
            // seconds to end and let go of the inherited output.
            WaitForSingleObject(process.Get(), 5000);
        }
    }
}

}  // namespace

std::string WhyNoWatcher()
{
    // Wine shows the Unix root as drive Z:, so this path is found only there and with Python
    // installed. An empty answer means that runs can be watched.
    return Exists(L"Z:\\usr\\bin\\python3") ? "" : "no Python on this machine to watch the file events";
}

// Failures to start are reported to the current test and give back an empty run; a timeout later
// on is reported too, but whatever was recorded is still returned.
WatchedRun RunWatched(const std::wstring& program, const std::wstring& folder, const WatchedAction& action)
{
    WatchedRun run;
    const std::wstring work = NewWorkFolder(L"evenements");
    WriteBytes(work + L"\\watcher.py", kWatcher);
    // A modifiable string, because CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Suspended, the program already exists for the script to find in /proc, but can't touch the
    // folder before the watch is in place.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &started)) {
        ADD_FAILURE() << "can't start " << Utf8(program) << ": error " << GetLastError();
        return run;
    }
    // Owned from here on, so the early return below closes both handles.
    const UniqueObject process(started.hProcess), thread(started.hThread);
    // The nine arguments follow the order in which the script unpacks sys.argv. An empty appendTo
    // tells it to kill the program instead of appending. It also decodes escapes in appendedBytes:
    // a backslash and an n arrive as two characters and are written as one newline byte.
    StartUnixProgram(
        L"Z:\\usr\\bin\\python3",
        "python3 " + UnixArgument(UnixPath(work + L"\\watcher.py")) + " " + UnixArgument(UnixPath(folder)) + " " +
            UnixArgument(Slashed(action.event)) + " " + std::to_string(action.occurrence) + " " +
            UnixArgument(action.appendTo.empty() ? "" : UnixPath(action.appendTo)) + " " +
            UnixArgument(action.appendedBytes) + " " + UnixArgument(UnixPath(Environment(L"FAMBRELUNE_START_RECORD"))) +
            " " + std::to_string(action.startsRecorded) + " " + UnixArgument(UnixPath(work + L"\\ready")) + " " +
            UnixArgument(UnixPath(work + L"\\events")));
    // Longer than the 20 seconds the script may spend looking for the process. Without the script
    // the program would stay suspended for good, so it is ended here.
    if (!WaitFor(work + L"\\ready", std::chrono::seconds(30))) {
        TerminateProcess(process.Get(), 1);
        ADD_FAILURE() << "the watcher didn't start";
        return run;
    }
    ResumeThread(thread.Get());
    EXPECT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);
    // The script writes the list under another name and renames it when complete, so once this
    // file exists it can be read whole.
    EXPECT_TRUE(WaitFor(work + L"\\events", std::chrono::seconds(30))) << "the watcher didn't end";
    const std::string events = ReadBytes(work + L"\\events");
    // Takes lines ended by a newline: "acted \nOPEN a.txt\n" gives "acted " and "OPEN a.txt".
    for (std::size_t start = 0, end; (end = events.find('\n', start)) != std::string::npos; start = end + 1) {
        run.events.push_back(events.substr(start, end - start));
    }
    // The first line isn't an event but says where the script acted; a bare "acted " leaves
    // actedAt empty, meaning it never did. The event named can differ from action.event: if the
    // starts weren't recorded in time, the script acts at the first event after they are.
    if (!run.events.empty()) {
        run.actedAt = run.events.front().substr(std::string("acted ").size());
        run.events.erase(run.events.begin());
    }
    // Only this combination kills the program: with an occurrence of 0 the script just records,
    // and with appendTo it writes to a file.
    if (action.appendTo.empty() && action.occurrence > 0) {
        EndHungStandIns();
    }
    return run;
}

}  // namespace windows_tests
