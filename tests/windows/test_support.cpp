/*
 * Runs real programs under Wine and gives the tests the files, drives, links and registry keys
 * they work on. Wine-specific steps turn a Windows path into its Unix path, then ask the mount
 * manager or a Unix program to act on it. Unix programs are started without being waited for, so
 * those callers poll for the file or link that shows the work is done. Windows programs are polled
 * through their process handle while their message boxes are read and closed. Registry helpers
 * work below HKEY_CURRENT_USER and open links as themselves, both when deleting a tree and when
 * listing it.
 */
#include "tests/windows/test_support.h"

#include <algorithm>
#include <chrono>
#include <sddl.h>
#include <thread>
#include <winioctl.h>

#include <gtest/gtest.h>

namespace windows_tests {

namespace {

// An unset variable and an empty one both come back as an empty string, so callers test only for
// empty.
std::wstring Environment(const wchar_t* name)
{
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    // On success the length leaves out the NUL; when the buffer is too small it is the size
    // needed, which the second test rejects.
    return length > 0 && length < buffer.size() ? std::wstring(buffer.data(), length) : std::wstring();
}

// Cuts at the last backslash and drops it: "C:\a\b.exe" gives "C:\a". A path without a backslash
// comes back whole.
std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring OwnPath()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::wstring(path, length);
}

// Wine knows each Windows path's place in the Unix file system; links and drives are made there.
std::string UnixPath(const std::wstring& path)
{
    using Converter = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Converter>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        ADD_FAILURE() << "these tests need Wine";
        return {};
    }
    char* unixPath = convert(path.c_str());
    // A null result becomes an empty string, because constructing a std::string from a null
    // pointer is undefined.
    std::string result = unixPath != nullptr ? unixPath : "";
    // The converter allocates its result on the process heap and leaves freeing it to the caller;
    // HeapFree accepts null.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// The request Wine's mount manager takes to map a drive letter to a Unix folder.
struct UnixDrive {
    // Counts the whole request in bytes, including the folder text that follows the struct.
    ULONG size;
    ULONG type;
    ULONG fileSystemType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    // Offsets count bytes from the start of the struct. Those left at zero stand for texts that
    // aren't given.
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};

// Maps the letter to the folder, or removes the mapping when the folder is empty; MappedDrive uses
// both forms.
void DefineDrive(wchar_t letter, const std::string& unixFolder)
{
    // The struct, the path and a NUL share one block. The vector starts zeroed, which supplies the
    // NUL and the unset fields. With a 32-byte struct, "/tmp/a" makes 32 + 6 + 1 = 39 bytes, and
    // the path starts at offset 32.
    std::vector<char> request(sizeof(UnixDrive) + unixFolder.size() + 1);
    auto& drive = *reinterpret_cast<UnixDrive*>(request.data());
    drive.letter = static_cast<WCHAR>(towlower(letter));
    drive.type = unixFolder.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
    drive.size = static_cast<ULONG>(unixFolder.empty() ? sizeof(UnixDrive) : request.size());
    if (!unixFolder.empty()) {
        drive.mountPointOffset = sizeof(UnixDrive);
        std::copy(unixFolder.begin(), unixFolder.end(), request.begin() + sizeof(UnixDrive));
    }
    const HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(manager, INVALID_HANDLE_VALUE);
    const DWORD defineUnixDrive = CTL_CODE(0x6d, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
    DWORD returned = 0;
    const BOOL defined =
        DeviceIoControl(manager, defineUnixDrive, request.data(), drive.size, nullptr, 0, &returned, nullptr);
    CloseHandle(manager);
    ASSERT_TRUE(defined) << "drive " << static_cast<char>(letter) << ": error " << GetLastError();
}

// One argument of the command line Wine splits for a Unix program: in quotes, with inner ones escaped.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"') {
            quoted += '\\';
        }
        quoted += character;
    }
    return quoted + "\"";
}

// Returns as soon as the program is started and keeps no handle to it, so callers must watch for
// an effect of the program instead of its exit.
void StartUnixProgram(const std::wstring& program, const std::string& commandLine)
{
    // CreateProcessW may write into the command line it is given, so it needs a modifiable buffer
    // of its own.
    std::wstring wideCommandLine = FromUtf8(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), wideCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << Utf8(program);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring WindowText(HWND window)
{
    // One more than the reported length leaves room for the NUL; a window without text still gets
    // a valid one-element buffer.
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// Carries the wanted process into the EnumWindows callback and the matching windows back out,
// through the LPARAM.
struct BoxSearch {
    DWORD processId;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM search)
{
    auto& boxSearch = *reinterpret_cast<BoxSearch*>(search);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // "#32770" is the system's window class for dialogs, message boxes included. The process test
    // keeps boxes of other programs out.
    if (processId == boxSearch.processId && IsWindowVisible(window) && ClassName(window) == L"#32770") {
        boxSearch.boxes.push_back(window);
    }
    // TRUE keeps the enumeration going, so several boxes of one process are all collected.
    return TRUE;
}

std::vector<HWND> VisibleBoxesOf(DWORD processId)
{
    BoxSearch search{processId, {}};
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    return search.boxes;
}

// Reads the texts before asking the box to close, since its windows are gone afterwards. It also
// checks that OK is there and Cancel isn't, so each box a test meets gets this check.
ErrorBoxSeen ReadAndClose(HWND box)
{
    // The box's text is the static control with the id 0xFFFF.
    const HWND text = GetDlgItem(box, 0xFFFF);
    ErrorBoxSeen seen{WindowText(box), text != nullptr ? WindowText(text) : L"(no text)"};
    const HWND ok = GetDlgItem(box, IDOK);
    EXPECT_NE(ok, nullptr) << "the box has no OK button";
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "the box has a Cancel button";
    EXPECT_EQ(WindowText(ok), L"OK");
    // Sends the same command a click on OK would. Posting doesn't wait for the box to handle it,
    // so the box can still be visible when this returns; RunProgram allows for that.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    return seen;
}

// The current user's key as the registry names it in full: \REGISTRY\USER\<the user's SID>.
std::wstring UserKeyName()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // Receives a TOKEN_USER followed by the SID its pointer leads to, so the buffer must outlive
    // the conversion to text below.
    std::vector<BYTE> user(512);
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    CloseHandle(token);
    wchar_t* sid = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid));
    std::wstring name = L"\\REGISTRY\\USER\\" + std::wstring(sid != nullptr ? sid : L"");
    // The SID text was allocated by ConvertSidToStringSidW, which requires LocalFree.
    LocalFree(sid);
    return name;
}

// Copies the names out before anything is opened or deleted, so the index never runs over a key
// that is changing. Any error, not just the end of the list, stops it.
std::vector<std::wstring> SubkeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    // A key name has at most 255 characters, so 256 leaves room for the NUL.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // The call overwrites this with the length of the name found, so it must be set back to
        // the full buffer size each time.
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            return names;
        }
        names.emplace_back(name, length);
    }
}

// A key opened as itself: a registry link is opened, not followed. Null when it can't be opened.
HKEY OpenAsItself(HKEY parent, const std::wstring& name, REGSAM access)
{
    HKEY key = nullptr;
    return RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, access, &key) == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

std::wstring ProgramsFolder()
{
    // One level above the test programs: if those are in "Z:\out\tests", this is "Z:\out".
    return FolderOf(TestProgramsFolder());
}

std::wstring TestProgramsFolder()
{
    return FolderOf(OwnPath());
}

// The process id separates runs that share a root, and the counter separates calls within one run:
// "starts-1234-1", then "starts-1234-2".
std::wstring NewWorkFolder(const std::wstring& name)
{
    static int counter = 0;
    std::wstring root = Environment(L"WINDOWS_TESTS_WORK_FOLDER");
    if (root.empty()) {
        wchar_t temp[MAX_PATH + 1];
        // GetTempPathW fills the buffer while the arguments are evaluated, before the string is
        // built from it. Its result ends in a backslash, so none is added.
        root = std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp)) + L"windows-tests";
    }
    const std::wstring folder =
        root + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    CreateFolders(folder);
    return folder;
}

std::wstring SmallFileSystemFolder()
{
    return Environment(L"WINDOWS_TESTS_SMALL_FOLDER");
}

// Leaves the filling file in place, as deleting it would free the space again.
void FillUp(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\remplissage";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
    const std::string block(4096, 'x');
    // A full write repeats at the same size; a failed or short one halves it, down to single
    // bytes. With 904 bytes left, 512, 256, 128 and 8 fit in turn. The loop ends once a single
    // byte no longer fits and the size reaches 0.
    for (std::size_t size = block.size(); size > 0;) {
        DWORD written = 0;
        if (!WriteFile(file, block.data(), static_cast<DWORD>(size), &written, nullptr) || written < size) {
            size /= 2;
        }
    }
    CloseHandle(file);
}

// Expects a full path that starts with a drive, such as "C:\a\b".
void CreateFolders(const std::wstring& path)
{
    // Starting at index 3 skips the root's backslash: "C:\a\b" makes "C:\a" here and "C:\a\b"
    // after the loop. Results are ignored because folders that already exist report failure.
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(path.c_str(), nullptr);
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    CreateFolders(FolderOf(path));
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadBytes(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Keeps only what was really read, in case that is less than the size asked for beforehand.
    bytes.resize(read);
    return bytes;
}

// True for folders as well as files.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives INVALID_FILE_ATTRIBUTES when the path is missing, so a test must not check single bits
// before ruling that out.
DWORD Attributes(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str());
}

void SetAttributes(const std::wstring& path, DWORD attributes)
{
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes)) << Utf8(path);
}

void CopyInto(const std::wstring& from, const std::wstring& to)
{
    CreateFolders(FolderOf(to));
    // FALSE lets the copy replace an existing file.
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << Utf8(from) << " -> " << Utf8(to);
}

MappedDrive::MappedDrive(wchar_t letter, const std::wstring& folder) : letter_(letter)
{
    DefineDrive(letter, UnixPath(folder));
}

MappedDrive::~MappedDrive()
{
    DefineDrive(letter_, "");
}

void MakeDirectoryLink(const std::wstring& link, const std::wstring& target)
{
    // Wine's own CreateSymbolicLinkW makes nothing, so the link is made where Wine keeps the files.
    StartUnixProgram(L"Z:\\bin\\ln", "ln -s " + Quoted(UnixPath(target)) + " " + Quoted(UnixPath(link)));
    // Wine doesn't follow a Unix program to its end: wait for the link itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Compares the attributes as a whole, so any further bit fails the test too. If the wait ran
    // out, INVALID_FILE_ATTRIBUTES fails here.
    ASSERT_EQ(GetFileAttributesW(link.c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        << Utf8(link);
}

ProgramRun RunProgram(const std::wstring& program, const std::wstring& currentFolder)
{
    ProgramRun run;
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &process)) {
        ADD_FAILURE() << "can't start " << Utf8(program) << ": error " << GetLastError();
        return run;
    }
    CloseHandle(process.hThread);
    // A box stays visible until it has handled the posted click, so a later pass can find it
    // again. Remembering the handles keeps it from being recorded twice.
    std::vector<HWND> closed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The 50 ms wait also paces the search for boxes, and ends at once when the program does.
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        for (const HWND box : VisibleBoxesOf(process.dwProcessId)) {
            if (std::find(closed.begin(), closed.end(), box) == closed.end()) {
                run.errorBoxes.push_back(ReadAndClose(box));
                closed.push_back(box);
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            TerminateProcess(process.hProcess, 255);
            // The loop goes on until the process has really ended, so the exit code read below is
            // final: 255 if the termination is what ended it.
            run.timedOut = true;
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    return run;
}

ProgramRun RunProgramWithFileSizeLimit(const std::wstring& program, std::uint64_t bytes)
{
    // Wine's loader runs the program from a Unix shell that sets the limit. With SIGXFSZ ignored, a
    // write past the limit fails, as on a full disk, instead of ending the program. Wine doesn't
    // follow a Unix program to its end, so the shell leaves the exit code in a file when it is done.
    const std::wstring exitCodeFile = NewWorkFolder(L"limited-run") + L"\\exit-code";
    // In the script $0 is the Wine loader, $1 the program and $2 the exit code file. The code is
    // written to a ".part" file and then renamed, so the polling below can't see a file that
    // exists but is still empty.
    const std::string script = "trap '' XFSZ; timeout 60 prlimit --fsize=" + std::to_string(bytes) +
                               " \"$0\" \"$1\"; echo $? >\"$2.part\"; mv \"$2.part\" \"$2\"";
    StartUnixProgram(L"Z:\\bin\\sh", "sh -c " + Quoted(script) + " " + Quoted(Utf8(Environment(L"WINELOADER"))) + " " +
                                         Quoted(UnixPath(program)) + " " + Quoted(UnixPath(exitCodeFile)));
    ProgramRun run;
    // Longer than the script's own 60 seconds, so that a program stopped by timeout still gets its
    // code reported.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!Exists(exitCodeFile) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string exitCode = ReadBytes(exitCodeFile);
    const int stoppedByTimeout = 124;
    // The timeout command exits with 124 when it had to stop the program. No file at all also
    // counts as timed out, and leaves the exit code at 0, so check timedOut first.
    run.timedOut = exitCode.empty() || std::stoi(exitCode) == stoppedByTimeout;
    run.exitCode = exitCode.empty() ? 0 : static_cast<DWORD>(std::stoul(exitCode));
    return run;
}

StartRecord::StartRecord() : file_(NewWorkFolder(L"starts") + L"\\starts.txt")
{
    // Programs started by RunProgram inherit this process's environment and so learn the file's
    // path. There is one variable for the whole process: keep a single StartRecord alive at a
    // time, created before the run.
    SetEnvironmentVariableW(L"FAMBRELUNE_START_RECORD", file_.c_str());
}

StartRecord::~StartRecord()
{
    SetEnvironmentVariableW(L"FAMBRELUNE_START_RECORD", nullptr);
}

// Returns early once enough starts are there. With 0 expected it watches for the full 1.5 seconds,
// so a stray start shows up. The result can hold fewer or more than expected; the caller compares.
std::vector<Start> StartRecord::Starts(std::size_t expected) const
{
    // A start the launcher asked for may still be on its way; an unexpected one gets a moment too.
    const auto patience = expected == 0 ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(15000);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<Start> starts;
    do {
        // Each pass reads the file again from the beginning, so earlier results must go or they
        // would be counted twice.
        starts.clear();
        const std::wstring text = FromUtf8(ReadBytes(file_));
        std::size_t lineStart = 0;
        // Only lines ended by a newline count; a line still being written is left for the next
        // pass.
        for (auto lineEnd = text.find(L'\n'); lineEnd != std::wstring::npos;
             lineStart = lineEnd + 1, lineEnd = text.find(L'\n', lineStart)) {
            const std::wstring line = text.substr(lineStart, lineEnd - lineStart);
            const auto bar = line.find(L'|');
            starts.push_back({line.substr(0, bar), line.substr(bar + 1)});
        }
        if (expected > 0 && starts.size() >= expected) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return starts;
}

namespace registry {

void DeleteTree(const std::wstring& path)
{
    // Each key is opened as itself and deleted through its handle, deeper levels first: deleting by
    // name would follow a link and delete what it leads to. Without recursion, any depth goes.
    using DeleteKeyFunction = LONG(NTAPI*)(HANDLE key);
    static const auto deleteKey = reinterpret_cast<DeleteKeyFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    std::vector<HKEY> keys;
    if (const HKEY key = OpenAsItself(HKEY_CURRENT_USER, path, KEY_READ | DELETE)) {
        keys.push_back(key);
    }
    // Goes by index because push_back may move the vector's contents. Subkeys are appended behind
    // their parent, so the list grows level by level; a missing key leaves it empty and nothing
    // happens.
    for (std::size_t at = 0; at < keys.size(); ++at) {
        for (const std::wstring& name : SubkeyNames(keys[at])) {
            if (const HKEY subkey = OpenAsItself(keys[at], name, KEY_READ | DELETE)) {
                keys.push_back(subkey);
            }
        }
    }
    // Backwards, subkeys come before their parents, which matters because a key that still has
    // subkeys can't be deleted.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        EXPECT_EQ(deleteKey(*key), 0);
        RegCloseKey(*key);
    }
}

// Creates missing parents as well, and simply opens a key that already exists.
void CreateKey(const std::wstring& path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << Utf8(path);
    RegCloseKey(key);
}

void CreateLink(const std::wstring& path, const std::wstring& target)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << Utf8(path);
    // A link holds the full name of the key it leads to, as the registry itself names keys.
    const std::wstring relative = target.back() == L'\\' ? target.substr(0, target.size() - 1) : target;
    const std::string fullName = Utf16Bytes(UserKeyName() + L"\\" + relative);
    // The link works through this value name with type REG_LINK, and its text is stored without a
    // NUL.
    EXPECT_EQ(RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(fullName.data()),
                             static_cast<DWORD>(fullName.size())),
              ERROR_SUCCESS)
        << Utf8(path);
    RegCloseKey(key);
}

// Volatile keys live in memory only. Keys below one must be volatile too, so CreateKey and
// SetValue can't create a new key there.
void CreateVolatileKey(const std::wstring& path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << Utf8(path);
    RegCloseKey(key);
}

// Creates the key if needed and stores the bytes exactly as given, so a test can also store data
// that doesn't fit its type.
void SetValue(const std::wstring& path, const std::wstring& name, DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << Utf8(path);
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS)
        << Utf8(name);
    RegCloseKey(key);
}

std::string Utf16Bytes(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& text)
{
    // The added NUL becomes part of the stored data: "ab" takes 6 bytes, not 4.
    SetValue(path, name, REG_SZ, Utf16Bytes(text + L'\0'));
}

void SetExpandString(const std::wstring& path, const std::wstring& name, const std::wstring& text)
{
    SetValue(path, name, REG_EXPAND_SZ, Utf16Bytes(text + L'\0'));
}

void SetDword(const std::wstring& path, const std::wstring& name, std::uint32_t value)
{
    // Stores the number as it lies in memory, low byte first: 12 becomes 0C 00 00 00.
    SetValue(path, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

}  // namespace registry

namespace {

// Compares ordinally, without regard to the locale, so the order of a listing is the same on every
// machine.
bool LessIgnoringCase(const std::wstring& left, const std::wstring& right)
{
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_LESS_THAN;
}

std::wstring DescribeValue(DWORD type, const std::string& bytes)
{
    // Strings with an odd byte count, like dwords that aren't 4 bytes long, fall through to the
    // hex form, so malformed data stays visible in a listing.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && bytes.size() % 2 == 0) {
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        // Cuts at the first NUL; without one, find gives npos and the whole text stays.
        text = text.substr(0, text.find(L'\0'));
        return (type == REG_SZ ? L"sz:" : L"expand:") + text;
    }
    if (type == REG_DWORD && bytes.size() == 4) {
        return L"dword:" + std::to_wstring(*reinterpret_cast<const std::uint32_t*>(bytes.data()));
    }
    std::wstring text = L"type" + std::to_wstring(type) + L":";
    for (const char byte : bytes) {
        const wchar_t digits[] = L"0123456789ABCDEF";
        // High half first: byte A7 gives 10 and 7, so "A7". The cast matters because a negative
        // char would index before the table.
        text += digits[static_cast<unsigned char>(byte) >> 4];
        text += digits[static_cast<unsigned char>(byte) & 0xF];
    }
    return text;
}

void AppendValues(HKEY key, std::vector<std::wstring>& lines)
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    std::vector<wchar_t> name(32768);
    std::string data(1 << 16, '\0');
    for (DWORD index = 0;; ++index) {
        auto nameLength = static_cast<DWORD>(name.size());
        auto dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LSTATUS status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                       reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (status == ERROR_MORE_DATA) {
            data.resize(dataSize);
            // Repeats the same value with the larger buffer: continue runs ++index, which undoes
            // this. At 0 the unsigned index wraps round and comes back to 0.
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        const std::wstring valueName(name.data(), nameLength);
        values.emplace_back(valueName, valueName + L" = " + DescribeValue(type, data.substr(0, dataSize)));
    }
    // Enumeration promises no order, so sorting by name is what makes two listings comparable.
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
    for (const auto& value : values) {
        lines.push_back(value.second);
    }
}

}  // namespace

std::vector<std::wstring> registry::Tree(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    // The keys still to write out, the next one last. Without recursion, a tree of any depth is read,
    // such as the one a walk that followed a link leaves behind.
    std::vector<std::pair<HKEY, std::wstring>> pending;
    if (const HKEY key = OpenAsItself(HKEY_CURRENT_USER, path, KEY_READ)) {
        pending.emplace_back(key, L"");
    }
    while (!pending.empty()) {
        // Copies the pair, since pop_back destroys the original.
        const auto [key, keyPath] = pending.back();
        pending.pop_back();
        lines.push_back(L"[" + keyPath + L"]");
        AppendValues(key, lines);
        std::vector<std::wstring> subkeys = SubkeyNames(key);
        std::sort(subkeys.begin(), subkeys.end(), LessIgnoringCase);
        // Pushed in reverse, so the first name is popped next and its whole subtree is written
        // before its sibling. With A, A\C and B: B and A are pushed, A is popped, then A\C, then
        // B.
        for (auto subkeyName = subkeys.rbegin(); subkeyName != subkeys.rend(); ++subkeyName) {
            if (const HKEY subkey = OpenAsItself(key, *subkeyName, KEY_READ)) {
                pending.emplace_back(subkey, keyPath.empty() ? *subkeyName : keyPath + L"\\" + *subkeyName);
            }
        }
        // The subkeys already opened have handles of their own and stay valid after their parent's
        // is closed.
        RegCloseKey(key);
    }
    return lines;
}

}  // namespace windows_tests
