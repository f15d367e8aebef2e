/*
 * Lays out and inspects the folders, files and links that tests run programs against, with Windows
 * calls where they suffice and Unix programs where they don't. What a Unix program does is awaited
 * by polling for a file it leaves, up to a deadline. Environment variables choose the work folder,
 * name its medium and offer a small file system. Several helpers check their outcome with ASSERT
 * macros, which return from the helper alone: the failure is recorded, but the calling test goes
 * on.
 */
#include "tests/windows/files.h"

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "tests/windows/environment.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

namespace windows_tests {

namespace {

std::wstring FolderOf(const std::wstring& path)
{
    // The result has no trailing backslash, so a file in a drive's root gives the bare drive:
    // T:\Fambrelune.ini becomes "T:". A path without a backslash comes back whole.
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring OwnPath()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::wstring(path, length);
}

void MakeLink(const std::wstring& link, const std::wstring& target)
{
    // Wine's own CreateSymbolicLinkW makes nothing, so the link is made where Wine keeps the files.
    StartUnixProgram(L"Z:\\bin\\ln", "ln -s " + UnixArgument(UnixPath(target)) + " " + UnixArgument(UnixPath(link)));
    // Wine doesn't follow a Unix program to its end: wait for the link itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<BY_HANDLE_FILE_INFORMATION> Identity(const std::wstring& path)
{
    // Access 0 asks for metadata alone, and full sharing lets this open succeed beside other users
    // of the file. Backup semantics are needed to open a folder. Without
    // FILE_FLAG_OPEN_REPARSE_POINT a link is followed, which is what gives a link and its target
    // the same identity.
    const UniqueFile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.IsValid() || !GetFileInformationByHandle(file.Get(), &information)) {
        return std::nullopt;
    }
    return information;
}

}  // namespace

std::wstring ProgramsFolder()
{
    // Two cuts: the running program's folder lies directly inside the programs folder.
    return FolderOf(TestProgramsFolder());
}

std::wstring TestProgramsFolder()
{
    return FolderOf(OwnPath());
}

std::wstring NewWorkFolder(const std::wstring& name)
{
    // The process id keeps runs apart and the counter keeps calls within one run apart, so two
    // tests may ask for the same name.
    static int counter = 0;
    std::wstring root = Environment(L"WINDOWS_TESTS_WORK_FOLDER");
    if (root.empty()) {
        wchar_t temp[MAX_PATH + 1];
        // GetTempPathW ends its path with a backslash, so none is added here.
        root = std::wstring(temp, GetTempPathW(MAX_PATH + 1, temp)) + L"windows-tests";
    }
    const std::wstring folder =
        root + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    CreateFolders(folder);
    return folder;
}

void CreateFolders(const std::wstring& path)
{
    // The search starts after the "T:\" prefix. For T:\Archives\2019 the loop creates T:\Archives,
    // and the call after it creates the whole path. Results are ignored because a folder that
    // already exists makes the call fail too; a folder that is really missing shows up when a file
    // is opened in it.
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(path.c_str(), nullptr);
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    CreateFolders(FolderOf(path));
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.IsValid()) << Utf8(path);
    DWORD written = 0;
    WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string ReadBytes(const std::wstring& path)
{
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    // A file that is held open without sharing also reads as empty, just like a missing one.
    if (!file.IsValid()) {
        return {};
    }
    std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    // Keeps only what was really read: a failed read leaves 0 and gives an empty string.
    bytes.resize(read);
    return bytes;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderIsEmpty(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    const platform::win32::UniqueFind listing(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    // A folder that is missing or can't be listed doesn't count as empty.
    if (!listing.IsValid()) {
        return false;
    }
    do {
        if (std::wstring_view(entry.cFileName) != L"." && std::wstring_view(entry.cFileName) != L"..") {
            return false;
        }
    } while (FindNextFileW(listing.Get(), &entry));
    return true;
}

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
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << Utf8(from) << " -> " << Utf8(to);
}

void MakeFileLink(const std::wstring& link, const std::wstring& target)
{
    MakeLink(link, target);
    ASSERT_TRUE(SameFile(link, target)) << Utf8(link);
}

bool SameFile(const std::wstring& one, const std::wstring& other)
{
    const auto first = Identity(one);
    const auto second = Identity(other);
    // A path that can't be opened matches nothing, not even another such path.
    return first && second && first->nFileIndexHigh == second->nFileIndexHigh &&
           first->nFileIndexLow == second->nFileIndexLow;
}

void MakeDirectoryLink(const std::wstring& link, const std::wstring& target)
{
    MakeLink(link, target);
    ASSERT_EQ(GetFileAttributesW(link.c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        << Utf8(link);
}

bool RunUnixScript(const std::string& script, const std::vector<std::wstring>& paths)
{
    // Wine doesn't follow a Unix program to its end: the script leaves a file when it is done.
    const std::wstring doneFile = NewWorkFolder(L"script") + L"\\done";
    // The first argument after the script becomes $0, so the done file takes that place and the
    // paths start at $1. The semicolon runs touch even after a failed command: true means the
    // script ended, not that it succeeded. A script that calls exit would skip touch and use up
    // the whole wait.
    std::string commandLine =
        "sh -c " + UnixArgument(script + "; touch \"$0\"") + " " + UnixArgument(UnixPath(doneFile));
    for (const std::wstring& path : paths) {
        commandLine += " " + UnixArgument(UnixPath(path));
    }
    StartUnixProgram(L"Z:\\bin\\sh", commandLine);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Exists(doneFile) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Exists(doneFile);
}

std::string MediumLacks(MediumFeature feature)
{
    const std::wstring medium = Environment(L"WINDOWS_TESTS_MEDIUM");
    // Any other value, "ntfs" and unset included, means that nothing is lacking.
    const char* const name = medium == L"exfat" ? "exFAT" : medium == L"fat32" ? "FAT32" : nullptr;
    if (name == nullptr) {
        return {};
    }
    switch (feature) {
        case MediumFeature::Links:
            return std::string(name) + " has no links";
        case MediumFeature::DosAttributes:
            return std::string(name) + " keeps no DOS attributes here (Wine keeps them in extended attributes)";
        case MediumFeature::Fifos:
            return std::string(name) + " holds no FIFOs";
    }
    return {};
}

std::wstring SmallFileSystemFolder()
{
    return Environment(L"WINDOWS_TESTS_SMALL_FOLDER");
}

void FillUp(const std::wstring& folder)
{
    // Tests open this file by name to shrink it, and delete it afterwards.
    const std::wstring path = folder + L"\\remplissage";
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.IsValid()) << Utf8(path);
    const std::string block(4096, 'x');
    // A full write is repeated at the same size; a short or failed one halves it, until a single
    // byte no longer fits and size reaches 0. If 904 bytes are left and oversized writes store
    // nothing, 512, 256, 128 and 8 go in.
    for (std::size_t size = block.size(); size > 0;) {
        DWORD written = 0;
        if (!WriteFile(file.Get(), block.data(), static_cast<DWORD>(size), &written, nullptr) || written < size) {
            size /= 2;
        }
    }
}

ProgramRun RunProgramWithFileSizeLimit(const std::wstring& program, std::uint64_t bytes)
{
    // Wine's loader runs the program from a Unix shell that sets the limit. With SIGXFSZ ignored, a
    // write past the limit fails, as on a full disk, instead of ending the program. Wine doesn't
    // follow a Unix program to its end, so the shell leaves the exit code in a file when it is done.
    const std::wstring exitCodeFile = NewWorkFolder(L"limited-run") + L"\\exit-code";
    // $0 is the loader, $1 the program and $2 the exit code file. The limit applies to the
    // program, not to the shell's own echo. Renaming the finished .part file keeps the polling
    // loop from seeing the file before its code is in it.
    const std::string script = "trap '' XFSZ; timeout 60 prlimit --fsize=" + std::to_string(bytes) +
                               " \"$0\" \"$1\"; echo $? >\"$2.part\"; mv \"$2.part\" \"$2\"";
    StartUnixProgram(L"Z:\\bin\\sh", "sh -c " + UnixArgument(script) + " " +
                                         UnixArgument(Utf8(Environment(L"WINELOADER"))) + " " +
                                         UnixArgument(UnixPath(program)) + " " + UnixArgument(UnixPath(exitCodeFile)));
    ProgramRun run;
    // Longer than the script's own 60 seconds, so that a run stopped there can still report its
    // code.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!Exists(exitCodeFile) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string exitCode = ReadBytes(exitCodeFile);
    const int stoppedByTimeout = 124;
    // 124 is what timeout returns when it stops a program, so a program ending with 124 itself
    // also counts as timed out. No file at all counts the same, and then exitCode is 0: look at
    // timedOut first.
    run.timedOut = exitCode.empty() || std::stoi(exitCode) == stoppedByTimeout;
    run.exitCode = exitCode.empty() ? 0 : static_cast<DWORD>(std::stoul(exitCode));
    return run;
}

}  // namespace windows_tests
