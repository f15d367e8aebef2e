// Demarreur.exe for real: a folder mapped to the drive T:, the stand-in main application
// recording its starts, the settings file read back, the error box read from its window.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "tests/windows/environment.h"
#include "tests/windows/files.h"
#include "tests/windows/owned.h"
#include "tests/windows/program_run.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

namespace windows_tests {
namespace {

const std::wstring kNotInstalledBox =
    L"Impossible de lancer Fambrélune sur votre support T:\\ !\nFambrélune n'est pas installé ...";

class LauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<MappedDrive>(L'T', NewWorkFolder(L"drive"));
        CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"T:\\Outils\\Demarreur.exe");
    }

    static void PlaceProgram(const std::wstring& folder)
    {
        CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", folder + L"Fambrelune.exe");
    }

    static ProgramRun RunLauncher(const std::wstring& currentFolder = L"")
    {
        ProgramRun run = RunProgram(L"T:\\Outils\\Demarreur.exe", currentFolder);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        return run;
    }

    void ExpectStartedFrom(const std::wstring& folder) const
    {
        const auto starts = record_.Starts(1);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, folder + L"Fambrelune.exe");
        // The system reports the current folder without its trailing backslash.
        EXPECT_EQ(starts[0].currentFolder + L"\\", folder);
    }

    static void WriteSettings(const std::string& ansiText) { WriteBytes(L"T:\\Fambrelune.ini", ansiText); }

    // The settings file as text, whichever of the two encodings the system wrote it in.
    static std::wstring Settings()
    {
        const std::string bytes = ReadBytes(L"T:\\Fambrelune.ini");
        if (bytes.starts_with("\xFF\xFE")) {
            return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        }
        std::wstring text(bytes.size(), L'\0');
        text.resize(static_cast<std::size_t>(MultiByteToWideChar(
            CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), static_cast<int>(text.size()))));
        return text;
    }

    StartRecord record_;
    std::unique_ptr<MappedDrive> drive_;
};

TEST_F(LauncherTest, StartsFromTheDefaultFolderAndCreatesTheSettingsFile)
{
    PlaceProgram(L"T:\\Fambrélune\\");

    const ProgramRun run = RunLauncher();

    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"T:\\Fambrélune\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Fambrélune\\\r\n");
}

TEST_F(LauncherTest, CompletesARememberedFolderWithItsBackslash)
{
    PlaceProgram(L"T:\\Appli\\");
    WriteSettings("[Fambrelune]\r\nExecutable=T:\\Appli\r\n");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Appli\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Appli\\\r\n");
}

TEST_F(LauncherTest, SearchesTheDriveWhenTheRememberedFolderIsStale)
{
    CreateFolders(L"T:\\Archives\\2019");
    WriteBytes(L"T:\\Archives\\lisez-moi.txt", "x");
    PlaceProgram(L"T:\\Nouveau\\Plus\\Bas\\");
    WriteSettings("[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Nouveau\\Plus\\Bas\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Nouveau\\Plus\\Bas\\\r\n");
}

TEST_F(LauncherTest, SearchesHiddenAndSystemFoldersInTheListingsOrder)
{
    if (const std::string why = MediumLacks(MediumFeature::DosAttributes); !why.empty()) {
        GTEST_SKIP() << why;
    }
    PlaceProgram(L"T:\\Cache\\Systeme\\");
    PlaceProgram(L"T:\\Visible\\");
    SetAttributes(L"T:\\Cache", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(L"T:\\Cache\\Systeme", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_EQ(Attributes(L"T:\\Cache\\Systeme"),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Cache\\Systeme\\");
}

TEST_F(LauncherTest, ShowsTheErrorBoxWhenTheDriveHasNoProgram)
{
    CreateFolders(L"T:\\Vide\\Toujours");
    WriteBytes(L"T:\\Vide\\FAMBRELUNE.EXE.txt", "x");
    // Whoever chose the current folder doesn't choose what is started.
    const std::wstring plantedFolder = NewWorkFolder(L"courant") + L"\\";
    PlaceProgram(plantedFolder);

    for (const std::wstring& currentFolder : {std::wstring(), plantedFolder}) {
        SCOPED_TRACE(Utf8(L"current folder: " + currentFolder));
        const ProgramRun run = RunLauncher(currentFolder);

        ASSERT_EQ(run.errorBoxes.size(), 1u);
        EXPECT_EQ(run.errorBoxes[0].caption, L"Erreur");
        EXPECT_EQ(run.errorBoxes[0].text, kNotInstalledBox);
        EXPECT_TRUE(record_.Starts(0).empty());
        EXPECT_FALSE(Exists(L"T:\\Fambrelune.ini"));
    }
}

TEST_F(LauncherTest, ReachesAndRemembersAFolderOutsideTheAnsiCodePage)
{
    const std::wstring folder = L"T:\\Программа 中文\\";
    PlaceProgram(folder);

    ExpectNoErrorBox(RunLauncher());
    ExpectStartedFrom(folder);
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=" + folder + L"\r\n");

    // Listed first, a decoy would be found by any search: the second start must not search.
    PlaceProgram(L"T:\\0-Leurre\\");
    ExpectNoErrorBox(RunLauncher());
    const auto starts = record_.Starts(2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].program, folder + L"Fambrelune.exe");
}

TEST_F(LauncherTest, ConvertsAnAnsiSettingsFileWhenTheFolderNeedsIt)
{
    WriteSettings("; r\xE9glages du support\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
    const std::wstring folder = L"T:\\Ελληνικά\\";
    PlaceProgram(folder);

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(folder);
    EXPECT_TRUE(ReadBytes(L"T:\\Fambrelune.ini").starts_with("\xFF\xFE"));
    EXPECT_EQ(Settings(), L"; réglages du support\r\n[Fambrelune]\r\nExecutable=" + folder + L"\r\n");
}

TEST_F(LauncherTest, ConvertsTheSettingsFileWithoutHarmingIt)
{
    if (const std::string why = MediumLacks(MediumFeature::DosAttributes); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string ansiSettings = "; r\xE9glages du support\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    const std::wstring folder = L"T:\\Ελληνικά\\";
    PlaceProgram(folder);
    struct Case {
        const char* name;
        DWORD attributes;
        bool leftover;   // a half-written conversion of an interrupted earlier run, left as it is
        bool converted;  // else left as it was
    };
    const Case cases[] = {
        {"after an interrupted conversion", FILE_ATTRIBUTE_ARCHIVE, true, true},
        {"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false, true},
        {"read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false, false},
    };
    std::size_t starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(L"T:\\Fambrelune.ini.utf16");
        WriteSettings(ansiSettings);
        SetAttributes(L"T:\\Fambrelune.ini", c.attributes);
        if (c.leftover) {
            WriteBytes(L"T:\\Fambrelune.ini.utf16", "\xFF\xFE[");
        }

        ExpectNoErrorBox(RunLauncher());

        ASSERT_EQ(record_.Starts(++starts).size(), starts);
        EXPECT_EQ(record_.Starts(starts).back().program, folder + L"Fambrelune.exe");
        EXPECT_EQ(Attributes(L"T:\\Fambrelune.ini"), c.attributes);
        EXPECT_EQ(ReadBytes(L"T:\\Fambrelune.ini.utf16"), c.leftover ? "\xFF\xFE[" : "");
        EXPECT_FALSE(Exists(L"T:\\Fambrelune.ini.utf16.2"));
        if (c.converted) {
            EXPECT_EQ(Settings(), L"; réglages du support\r\n[Fambrelune]\r\nExecutable=" + folder + L"\r\n");
        } else {
            EXPECT_EQ(ReadBytes(L"T:\\Fambrelune.ini"), ansiSettings);
        }
        SetAttributes(L"T:\\Fambrelune.ini", FILE_ATTRIBUTE_NORMAL);
    }
}

// Wine deletes a link's target when asked to delete the link, and replaces a link's target with
// it: a leftover that is a link, or a folder, stays as it is, and the conversion goes on beside it.
TEST_F(LauncherTest, ConvertsBesideALeftoverThatIsALinkOrAFolder)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string ansiSettings = "[Notes]\r\nTexte=1\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    const std::wstring folder = L"T:\\Ελληνικά\\";
    const std::wstring outside = NewWorkFolder(L"dehors") + L"\\Précieux.txt";
    WriteBytes(outside, "ne pas perdre");
    const std::wstring leftover = L"T:\\Fambrelune.ini.utf16";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a link to a file outside the drive", [&] { MakeFileLink(leftover, outside); },
         [&] {
             EXPECT_EQ(ReadBytes(outside), "ne pas perdre");
             EXPECT_TRUE(SameFile(leftover, outside));
         }},
        {"a link to the settings file", [&] { MakeFileLink(leftover, L"T:\\Fambrelune.ini"); },
         [&] { EXPECT_TRUE(SameFile(leftover, L"T:\\Fambrelune.ini")); }},
        {"a folder",
         [&] {
             CreateFolders(leftover);
             WriteBytes(leftover + L"\\dedans.txt", "x");
         },
         [&] { EXPECT_EQ(ReadBytes(leftover + L"\\dedans.txt"), "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive_.reset();
        drive_ = std::make_unique<MappedDrive>(L'T', NewWorkFolder(L"drive"));
        CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"T:\\Outils\\Demarreur.exe");
        PlaceProgram(folder);
        WriteSettings(ansiSettings);
        c.arrange();

        ExpectNoErrorBox(RunLauncher());

        EXPECT_EQ(Settings(), L"[Notes]\r\nTexte=1\r\n[Fambrelune]\r\nExecutable=" + folder + L"\r\n");
        c.check();
    }
}

// A settings file that is a link is never replaced or written through, whatever the folder needs:
// it stays a link, its target whole; the program still starts.
TEST_F(LauncherTest, LeavesASettingsFileThatIsALinkAlone)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string settings = "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    const std::wstring target = NewWorkFolder(L"dehors") + L"\\Fambrelune.ini";
    WriteBytes(target, settings);
    MakeFileLink(L"T:\\Fambrelune.ini", target);
    std::size_t starts = 0;
    for (const std::wstring& folder : {std::wstring(L"T:\\Nouveau\\"), std::wstring(L"T:\\Ελληνικά\\")}) {
        SCOPED_TRACE(Utf8(folder));
        PlaceProgram(folder);

        ExpectNoErrorBox(RunLauncher());

        ASSERT_EQ(record_.Starts(++starts).size(), starts);
        EXPECT_EQ(record_.Starts(starts).back().program, folder + L"Fambrelune.exe");
        EXPECT_EQ(ReadBytes(target), settings);
        EXPECT_TRUE(SameFile(L"T:\\Fambrelune.ini", target));
        EXPECT_FALSE(Exists(L"T:\\Fambrelune.ini.utf16"));
        DeleteFileW((folder + L"Fambrelune.exe").c_str());
    }
}

TEST_F(LauncherTest, AWriteBackThatFailsOnAFullMediumLeavesTheSettingsFileAsItWas)
{
    const std::wstring small = SmallFileSystemFolder();
    if (small.empty()) {
        GTEST_SKIP() << "no small file system was prepared for this run";
    }
    const MappedDrive medium(L'S', small);
    CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"S:\\Demarreur.exe");
    const std::wstring folder = L"S:\\Un dossier au nom bien plus long que l'ancien\\";
    CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", folder + L"Fambrelune.exe");
    // The file fills one block of 4096 bytes exactly: rewritten with the longer folder, it needs two.
    const std::string lastSection = "\r\n[Fambrelune]\r\nExecutable=S:\\A\\\r\n";
    const std::string firstSection = "[Notes]\r\nTexte=";
    const std::string settings =
        firstSection + std::string(4096 - firstSection.size() - lastSection.size(), 'n') + lastSection;
    WriteBytes(L"S:\\Fambrelune.ini", settings);
    FillUp(L"S:");

    const ProgramRun run = RunProgram(L"S:\\Demarreur.exe");

    EXPECT_EQ(run.exitCode, 0u);
    ExpectNoErrorBox(run);
    ExpectStartedFrom(folder);
    EXPECT_TRUE(ReadBytes(L"S:\\Fambrelune.ini") == settings) << ReadBytes(L"S:\\Fambrelune.ini").size() << " bytes";
    DeleteFileW(L"S:\\remplissage");
}

TEST_F(LauncherTest, StartsWithoutAWordWhenTheSettingsFileCantBeWritten)
{
    WriteSettings("[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
    PlaceProgram(L"T:\\Nouveau\\");
    // Held open by another program, the file can be neither read nor written.
    ProgramRun run;
    {
        const UniqueFile held(
            CreateFileW(L"T:\\Fambrelune.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.IsValid());
        run = RunLauncher();
    }

    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"T:\\Nouveau\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
}

TEST_F(LauncherTest, StartsItsOwnMediumsCopyWhateverLetterItHadBefore)
{
    // The medium was E: when it remembered its folder; now another medium is E:, with its own copy.
    const MappedDrive otherMedium(L'U', NewWorkFolder(L"autre support"));
    PlaceProgram(L"U:\\Appli\\");
    WriteSettings("[Fambrelune]\r\nExecutable=U:\\Appli\\\r\n");
    PlaceProgram(L"T:\\Appli\\");
    // Listed first, a decoy would be found by any search: the start must not search.
    PlaceProgram(L"T:\\0-Leurre\\");

    ExpectNoErrorBox(RunLauncher());
    ExpectStartedFrom(L"T:\\Appli\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Appli\\\r\n");
}

TEST_F(LauncherTest, AnEmptyFolderMeansItsOwnDrivesRootWhateverTheCurrentFolder)
{
    const std::wstring elsewhere = NewWorkFolder(L"ailleurs") + L"\\";
    PlaceProgram(elsewhere);
    PlaceProgram(L"T:\\");
    WriteSettings("[Fambrelune]\r\nExecutable=\r\n");

    ExpectNoErrorBox(RunLauncher(elsewhere));

    const auto starts = record_.Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, L"T:\\Fambrelune.exe");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\\r\n");
}

TEST_F(LauncherTest, PassesOverACopyWhosePathIsTooLongToStart)
{
    // T:\, 251 characters and a backslash: the folder can be listed, its program can't be started.
    const std::wstring tooLong = L"T:\\" + std::wstring(251, L'A') + L"\\";
    ASSERT_EQ(tooLong.size(), 255u);
    PlaceProgram(tooLong);
    PlaceProgram(L"T:\\Z\\");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Z\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Z\\\r\n");
}

TEST_F(LauncherTest, TellsApartTwoFileSystemsMountedInsideTheDrive)
{
    const std::wstring mounts = Environment(L"WINDOWS_TESTS_MOUNTS_FOLDER");
    if (mounts.empty()) {
        GTEST_SKIP() << "no file systems were mounted for this run";
    }
    // Both report volume serial 0, and their first folders the same inode number; "deux" is listed first.
    const MappedDrive drive(L'M', mounts);
    CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"M:\\Demarreur.exe");
    CreateFolders(L"M:\\deux\\a");
    CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", L"M:\\un\\a\\Fambrelune.exe");

    const ProgramRun run = RunProgram(L"M:\\Demarreur.exe");

    EXPECT_EQ(run.exitCode, 0u);
    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"M:\\un\\a\\");
}

TEST_F(LauncherTest, LinksLeadingBackIntoTheDriveDontTrapTheSearch)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    CreateFolders(L"T:\\A\\B");
    MakeDirectoryLink(L"T:\\A\\Boucle1", L"T:\\");
    MakeDirectoryLink(L"T:\\A\\Boucle2", L"T:\\");
    MakeDirectoryLink(L"T:\\A\\B\\Retour", L"T:\\A");
    PlaceProgram(L"T:\\Z\\");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Z\\");
}

TEST_F(LauncherTest, AFolderFirstReachedThroughALongLinkIsSearchedAgainByItsOwnPath)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Through the link, T:\\<200 A>\\<100 B>\\*.* is beyond the path limit; T:\\Z\\<100 B>\\*.* isn't.
    const std::wstring folder = L"T:\\Z\\" + std::wstring(100, L'B') + L"\\";
    PlaceProgram(folder);
    MakeDirectoryLink(L"T:\\" + std::wstring(200, L'A'), L"T:\\Z");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(folder);
}

}  // namespace
}  // namespace windows_tests
