#pragma once

// What the Windows-side tests need around the real programs: folders mapped to drive letters,
// directory links, runs of a program with its error boxes read and closed, the stand-in main
// application's record of its starts, and the current user's registry.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "tests/windows/utf8.h"

namespace windows_tests {

// The folder holding Demarreur.exe and ReprisePrefs.exe, and the one holding the test programs.
std::wstring ProgramsFolder();
std::wstring TestProgramsFolder();

// A new empty folder for one test, below the work folder of this run.
std::wstring NewWorkFolder(const std::wstring& name);
// The folder of a small file system that the run prepared, to be filled up; empty when there is none.
std::wstring SmallFileSystemFolder();
// Fills the folder's file system up to its last byte.
void FillUp(const std::wstring& folder);

void CreateFolders(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);  // empty when missing
bool Exists(const std::wstring& path);
DWORD Attributes(const std::wstring& path);
void SetAttributes(const std::wstring& path, DWORD attributes);
void CopyInto(const std::wstring& from, const std::wstring& to);

// A folder seen as a drive letter, for as long as the object lives.
class MappedDrive {
public:
    MappedDrive(wchar_t letter, const std::wstring& folder);
    ~MappedDrive();
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    // "T:\"
    std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }

private:
    wchar_t letter_;
};

// A directory link as the file system makes it: a reparse point leading to `target`.
void MakeDirectoryLink(const std::wstring& link, const std::wstring& target);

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

// Runs a program that can't make any file larger than `bytes`: a write past that fails, as on a
// full disk. Its error boxes aren't read; a run that shows one ends timed out.
ProgramRun RunProgramWithFileSizeLimit(const std::wstring& program, std::uint64_t bytes);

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

// The current user's registry, below HKEY_CURRENT_USER.
namespace registry {

// Deletes the key and everything below it; a registry link on the way is deleted itself, never
// followed into what it leads to.
void DeleteTree(const std::wstring& path);
void CreateKey(const std::wstring& path);
// A registry link at `path` leading to the key at `target`, both below HKEY_CURRENT_USER.
void CreateLink(const std::wstring& path, const std::wstring& target);
void CreateVolatileKey(const std::wstring& path);
void SetValue(const std::wstring& path, const std::wstring& name, DWORD type, const std::string& bytes);
void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& text);
void SetExpandString(const std::wstring& path, const std::wstring& name, const std::wstring& text);
void SetDword(const std::wstring& path, const std::wstring& name, std::uint32_t value);
std::string Utf16Bytes(const std::wstring& text);  // without a terminating NUL

// The tree below `path` as lines, keys and values sorted by name: "[]" for the key itself, then
// "[Options\Couleurs]", "Fond = sz:bleu", "Taille = dword:12", "Bloc = type3:0102". Empty when
// the key is missing. A registry link shows as itself, a key holding its SymbolicLinkValue.
std::vector<std::wstring> Tree(const std::wstring& path);

}  // namespace registry

}  // namespace windows_tests
