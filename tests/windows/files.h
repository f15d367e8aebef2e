#pragma once

// Folders, files and directory links for the Windows-side tests, and runs on a full disk.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "tests/windows/program_run.h"

namespace windows_tests {

// The folder holding Demarreur.exe and ReprisePrefs.exe, and the one holding the test programs.
std::wstring ProgramsFolder();
std::wstring TestProgramsFolder();

// A new empty folder for one test, below the work folder of this run.
std::wstring NewWorkFolder(const std::wstring& name);

void CreateFolders(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);  // empty when missing
bool Exists(const std::wstring& path);
bool FolderIsEmpty(const std::wstring& folder);
DWORD Attributes(const std::wstring& path);
void SetAttributes(const std::wstring& path, DWORD attributes);
void CopyInto(const std::wstring& from, const std::wstring& to);

// A directory link as the file system makes it: a reparse point leading to `target`.
void MakeDirectoryLink(const std::wstring& link, const std::wstring& target);
// A link to an existing file, which Wine lists as a plain file.
void MakeFileLink(const std::wstring& link, const std::wstring& target);
// Runs a Unix shell script, its arguments the Unix paths of `paths` ($1, $2...), and waits up to
// 30 seconds for it to end; false when it didn't.
bool RunUnixScript(const std::string& script, const std::vector<std::wstring>& paths);
// Whether both paths lead to the very same file.
bool SameFile(const std::wstring& one, const std::wstring& other);

// What some tests need of the medium their work folder is on. scripts/test names that medium in
// WINDOWS_TESTS_MEDIUM when it isn't the host's own disk: exFAT ("exfat") and FAT32 ("fat32") have
// no links, symbolic or hard, keep no DOS attributes and hold no FIFOs; NTFS ("ntfs") has them all.
enum class MediumFeature { Links, DosAttributes, Fifos };
// Why the work folder's medium lacks the feature, for the test to say skipped; empty when it has it.
std::string MediumLacks(MediumFeature feature);

// The folder of a small file system that the run prepared, to be filled up; empty when there is none.
std::wstring SmallFileSystemFolder();
// Fills the folder's file system up to its last byte.
void FillUp(const std::wstring& folder);

// Runs a program that can't make any file larger than `bytes`: a write past that fails, as on a
// full disk. Its error boxes aren't read; a run that shows one ends timed out.
ProgramRun RunProgramWithFileSizeLimit(const std::wstring& program, std::uint64_t bytes);

}  // namespace windows_tests
