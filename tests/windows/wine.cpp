/*
 * Reaches Wine's own services from a Windows test process: path conversion, the launch of Unix
 * programs, the desktop and drive letters. A MappedDrive turns its folder into a Unix path with
 * UnixPath and hands that to DefineDrive, which sends one request to the mount manager; the
 * destructor sends the removal through the same function. Failures are reported as gtest failures,
 * except in StartTheDesktop, which prints to stderr and returns false, and UnixPath, which returns
 * an empty string.
 */
#include "tests/windows/wine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/windows.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"

// The mount manager's request codes, which need <windows.h> first.
#include <winioctl.h>

namespace windows_tests {

namespace {

// The request Wine's mount manager takes to map a drive letter to a Unix folder.
struct UnixDrive {
    ULONG size;
    ULONG type;
    ULONG fileSystemType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    // The offsets count bytes from the start of the request, whose text follows the struct.
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};

// Maps the letter to the Unix folder, or removes its mapping when the folder is empty.
void DefineDrive(wchar_t letter, const std::string& unixFolder, UINT type)
{
    // The buffer starts zeroed, which ends the path with its null and leaves the unused offsets at
    // 0. For "/tmp/a" it holds 32 + 6 + 1 = 39 bytes, with the path at offset 32.
    std::vector<char> request(sizeof(UnixDrive) + unixFolder.size() + 1);
    auto& drive = *reinterpret_cast<UnixDrive*>(request.data());
    drive.letter = static_cast<WCHAR>(towlower(letter));
    drive.type = unixFolder.empty() ? DRIVE_NO_ROOT_DIR : type;
    // A removal sends the bare struct, without the spare byte allocated for a terminator.
    drive.size = static_cast<ULONG>(unixFolder.empty() ? sizeof(UnixDrive) : request.size());
    if (!unixFolder.empty()) {
        drive.mountPointOffset = sizeof(UnixDrive);
        std::copy(unixFolder.begin(), unixFolder.end(), request.begin() + sizeof(UnixDrive));
    }
    const UniqueFile manager(CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    // A failed ASSERT leaves only this function; the caller carries on.
    ASSERT_TRUE(manager.IsValid()) << "the mount manager: error " << GetLastError();
    const DWORD defineUnixDrive = CTL_CODE(0x6d, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
    DWORD returned = 0;
    ASSERT_TRUE(
        DeviceIoControl(manager.Get(), defineUnixDrive, request.data(), drive.size, nullptr, 0, &returned, nullptr))
        << "drive " << static_cast<char>(letter) << ": error " << GetLastError();
}

}  // namespace

std::string UnixPath(const std::wstring& path)
{
    using Converter = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because only Wine exports it: a direct import would keep the program
    // from loading on Windows.
    const auto convert = reinterpret_cast<Converter>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return {};
    }
    const UniqueHeapText unixPath(convert(path.c_str()));
    return unixPath.IsValid() ? unixPath.Get() : "";
}

std::string UnixArgument(const std::string& text)
{
    std::string quoted = "\"";
    // For example, a"b becomes "a\"b".
    for (const char character : text) {
        if (character == '"') {
            quoted += '\\';
        }
        quoted += character;
    }
    return quoted + "\"";
}

void StartUnixProgram(const std::wstring& program, const std::string& commandLine)
{
    // CreateProcessW may write to its command line, so it needs a modifiable buffer.
    std::wstring wideCommandLine = FromUtf8(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), wideCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started))
        << Utf8(program);
    // Nothing to wait for: the handles are only closed.
    const UniqueObject process(started.hProcess), thread(started.hThread);
}

bool StartTheDesktop()
{
    // An explorer started while a desktop is up finds it taken and ends at once.
    wchar_t commandLine[] = L"C:\\windows\\system32\\explorer.exe /desktop";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "Wine's desktop: explorer.exe could not start (error %lu)\n", GetLastError());
        return false;
    }
    const UniqueObject process(started.hProcess), thread(started.hThread);
    // Idle once its message loop runs, which it enters with the desktop made.
    if (WaitForInputIdle(process.Get(), 5 * 60 * 1000) == WAIT_TIMEOUT) {
        std::fprintf(stderr, "Wine's desktop did not come up within 5 minutes\n");
        return false;
    }
    // Any result but a timeout counts as up, so an explorer that ended early because a desktop
    // already existed is no failure.
    return true;
}

MappedDrive::MappedDrive(wchar_t letter, const std::wstring& folder, UINT type) : letter_(letter)
{
    const std::string unixFolder = UnixPath(folder);
    // Stops here because DefineDrive takes an empty folder as a request to remove the letter.
    if (unixFolder.empty()) {
        ADD_FAILURE() << "Wine gives " << Utf8(folder) << " no Unix path";
        return;
    }
    DefineDrive(letter, unixFolder, type);
}

MappedDrive::~MappedDrive()
{
    DefineDrive(letter_, "", DRIVE_NO_ROOT_DIR);
}

}  // namespace windows_tests
