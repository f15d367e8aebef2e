// Demarreur.exe on a CD: a read-only drive whose files were laid out before its image was made.
// scripts/test runs this test twice. With WINDOWS_TESTS_CD_FILES naming an empty folder, it lays the
// files out there and says skipped; scripts/test makes an ISO 9660/Joliet image of that folder,
// mounts it, and runs it again with WINDOWS_TESTS_CD naming the mounted image.

#include <gtest/gtest.h>

#include "tests/windows/environment.h"
#include "tests/windows/files.h"
#include "tests/windows/program_run.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

namespace windows_tests {
namespace {

// One image holds two CDs, each a folder seen as a CD drive of its own.
struct Cd {
    const wchar_t* name;
    const wchar_t* programFolder;  // below the CD's root
};
const Cd kCds[] = {
    {L"dossier-par-defaut", L"Fambrélune\\"},
    // No settings file and no default folder: only a search finds the program.
    {L"recherche", L"Logiciels\\Fambrelune 2022\\"},
};

void LayOutFiles(const std::wstring& root)
{
    for (const Cd& cd : kCds) {
        const std::wstring cdRoot = root + L"\\" + cd.name + L"\\";
        CopyInto(ProgramsFolder() + L"\\Demarreur.exe", cdRoot + L"Outils\\Demarreur.exe");
        WriteBytes(cdRoot + L"Archives\\lisez-moi.txt", "x");
        CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", cdRoot + cd.programFolder + L"Fambrelune.exe");
    }
}

TEST(LauncherOnACdTest, StartsTheProgramWritingNothingAndShowingNothing)
{
    if (const std::wstring files = Environment(L"WINDOWS_TESTS_CD_FILES"); !files.empty()) {
        LayOutFiles(files);
        GTEST_SKIP() << "the CD's files are laid out in " << Utf8(files) << ", for its image";
    }
    const std::wstring image = Environment(L"WINDOWS_TESTS_CD");
    if (image.empty()) {
        GTEST_SKIP() << "no CD image was mounted for this run";
    }
    const StartRecord record;
    std::size_t starts = 0;
    for (const Cd& cd : kCds) {
        SCOPED_TRACE(Utf8(cd.name));
        const MappedDrive drive(L'T', image + L"\\" + cd.name, DRIVE_CDROM);
        ASSERT_EQ(GetDriveTypeW(L"T:\\"), static_cast<UINT>(DRIVE_CDROM));
        // A launcher that can't write on its drive must not write anywhere else either.
        const std::wstring currentFolder = NewWorkFolder(L"courant");

        const ProgramRun run = RunProgram(L"T:\\Outils\\Demarreur.exe", currentFolder);

        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        ExpectNoErrorBox(run);
        const auto started = record.Starts(++starts);
        ASSERT_EQ(started.size(), starts);
        EXPECT_EQ(started.back().program, std::wstring(L"T:\\") + cd.programFolder + L"Fambrelune.exe");
        EXPECT_TRUE(FolderIsEmpty(currentFolder));
    }
}

}  // namespace
}  // namespace windows_tests
