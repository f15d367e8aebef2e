#include "launcher/run_launcher.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/fake_world_test.h"

namespace launcher {
namespace {

// At the root of the drive, not beside the launcher in E:\Outils. A test that places the launcher
// on another drive must pass that drive's file to Remember and Remembered.
const std::wstring kSettingsFile = L"E:\\Fambrelune.ini";

class RunLauncherTest : public FakeWorldTest {
protected:
    void SetUp() override
    {
        // The reset must come first: done after PlaceLauncher, it would wipe the launcher out
        // again.
        FakeWorldTest::SetUp();
        PlaceLauncher(L"E:\\Outils\\Demarreur.exe");
    }

    // A fresh world for one case of a table, the launcher at `path`.
    static void StartAfresh(const std::wstring& path = L"E:\\Outils\\Demarreur.exe")
    {
        // The records go with the files, so checks such as "one start" count for the current case
        // alone. Whatever a case needs has to be set up after this call.
        platform::fake::ResetWorld();
        PlaceLauncher(path);
    }

    static void PlaceLauncher(const std::wstring& path)
    {
        // The reported path and the file in the fake file system are separate state and must
        // agree.
        World().ownProgramPath = path;
        World().files.AddFile(path);
    }

    // A UTF-16 settings file, which holds any folder.
    static void Remember(const std::wstring& folder, const std::wstring& file = kSettingsFile)
    {
        // The bytes FF FE mark the file as UTF-16 with the low byte first, so a name such as 中文
        // comes through whatever the code page.
        World().files.AddFile(
            file, "\xFF\xFE" + platform::ToUtf16LittleEndian(L"[Fambrelune]\r\nExecutable=" + folder + L"\r\n"));
    }

    // The remembered folder, or "(absent)" when the settings file holds none.
    static std::wstring Remembered(const std::wstring& file = kSettingsFile)
    {
        return platform::ReadIniString(file, L"Fambrelune", L"Executable", L"(absent)");
    }

    // The folder must end with a backslash, as the program's name is appended to it directly.
    static void ExpectStartedFrom(const std::wstring& folder)
    {
        // An assertion, because the next lines index the first start. It leaves only this helper:
        // the calling test goes on with its own checks.
        ASSERT_EQ(World().shellStarts.size(), 1u);
        EXPECT_EQ(World().shellStarts[0].file, folder + L"Fambrelune.exe");
        EXPECT_EQ(World().shellStarts[0].folder, folder);
        EXPECT_TRUE(World().errorBoxes.empty());
    }
};

TEST_F(RunLauncherTest, StartsFromTheDefaultFolderAndRemembersIt)
{
    // With no settings file, the default folder at the drive's root is tried. Its name has an
    // accent that the program's name lacks.
    World().files.AddFile(L"E:\\Fambrélune\\Fambrelune.exe");

    EXPECT_EQ(RunLauncher(), 0);

    ExpectStartedFrom(L"E:\\Fambrélune\\");
    // The current folder is reported without the final backslash that the remembered folder keeps.
    EXPECT_EQ(World().files.CurrentFolder(), L"E:\\Fambrélune");
    EXPECT_EQ(Remembered(), L"E:\\Fambrélune\\");
    // Nothing was listed, so the folder was found by testing it directly and not by a search.
    EXPECT_TRUE(World().foldersListed.empty());
    EXPECT_EQ(std::count(World().iniFlushes.begin(), World().iniFlushes.end(), L"E:\\Fambrelune.ini"), 1);
}

TEST_F(RunLauncherTest, NormalisesTheRememberedFolder)
{
    struct Case {
        std::wstring stored;
        std::wstring program;
        std::wstring startedFrom;
    };
    const Case cases[] = {
        {L"E:\\Appli", L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\"},
        {L"E:\\Appli\\", L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\"},
        // Taken, and written back, with the system's own separators.
        {L"E:/Appli/", L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\"},
        {L"E:/Appli", L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\"},
        {L"E:\\\\Appli//", L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\"},
        // The launcher's own drive in another letter case is its own drive.
        {L"e:\\Appli", L"E:\\Appli\\Fambrelune.exe", L"e:\\Appli\\"},
        // The file test ignores letter case, as the file system does.
        {L"E:\\appli", L"E:\\Appli\\FAMBRELUNE.EXE", L"E:\\appli\\"},
        {L"E:\\Ωmega\\中文", L"E:\\Ωmega\\中文\\Fambrelune.exe", L"E:\\Ωmega\\中文\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StartAfresh();
        World().files.SetCurrentFolder(L"E:\\Outils");
        World().files.AddFile(c.program);
        Remember(c.stored);

        RunLauncher();

        ExpectStartedFrom(c.startedFrom);
        EXPECT_EQ(Remembered(), c.startedFrom);
        EXPECT_TRUE(World().foldersListed.empty());
    }
}

TEST_F(RunLauncherTest, TakesTheRememberedFolderOnItsOwnDrive)
{
    struct Case {
        std::wstring stored;
        std::wstring startedFrom;
    };
    // Another drive, and the current one, hold copies of their own: neither is started.
    const Case cases[] = {
        {L"E:\\Appli\\", L"F:\\Appli\\"},
        {L"e:\\Appli", L"F:\\Appli\\"},
        {L"\\\\serveur\\partage\\Appli\\", L"F:\\Appli\\"},
        {L"//serveur/partage/Appli/", L"F:\\Appli\\"},
        {L"E:/Appli/", L"F:\\Appli\\"},
        {L"/Appli/", L"F:\\Appli\\"},
        {L"\\Appli\\", L"F:\\Appli\\"},
        {L"Appli", L"F:\\Appli\\"},
        {L"", L"F:\\"},
        // Drive-relative on its own letter: from the root, not the drive's current folder.
        {L"F:Appli\\", L"F:\\Appli\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StartAfresh(L"F:\\Demarreur.exe");
        World().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
        World().files.AddFile(L"C:\\Appli\\Fambrelune.exe");
        World().files.AddFile(L"C:\\Fambrelune.exe");
        World().files.AddFile(L"F:\\0-Leurre\\Fambrelune.exe");
        World().files.AddFile(c.startedFrom + L"Fambrelune.exe");
        World().files.SetCurrentFolder(L"C:\\");
        Remember(c.stored, L"F:\\Fambrelune.ini");

        RunLauncher();

        ExpectStartedFrom(c.startedFrom);
        EXPECT_EQ(Remembered(L"F:\\Fambrelune.ini"), c.startedFrom);
        EXPECT_TRUE(World().foldersListed.empty());
    }
}

TEST_F(RunLauncherTest, SearchesItsOwnDriveWhenTheFolderThereDoesntHoldTheProgram)
{
    StartAfresh(L"F:\\Demarreur.exe");
    // This copy lies exactly where the settings file says, yet on another drive than the
    // launcher's, so it must be passed over.
    World().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
    World().files.AddFile(L"F:\\Nouveau\\Fambrelune.exe");
    Remember(L"E:\\Appli\\", L"F:\\Fambrelune.ini");

    RunLauncher();

    ExpectStartedFrom(L"F:\\Nouveau\\");
    EXPECT_EQ(Remembered(L"F:\\Fambrelune.ini"), L"F:\\Nouveau\\");
    EXPECT_EQ(World().fileTests.front(), L"F:\\Appli\\Fambrelune.exe");
}

TEST_F(RunLauncherTest, WorksOnTheShareItRunsFrom)
{
    const std::wstring share = L"\\\\serveur\\partage\\";
    StartAfresh(share + L"Outils\\Demarreur.exe");
    // The share holds no copy, so its root shows in each step: the moved folder, the start of the
    // search and the text of the box.
    Remember(L"E:\\Appli\\", share + L"Fambrelune.ini");

    RunLauncher();

    EXPECT_EQ(World().fileTests.front(), share + L"Appli\\Fambrelune.exe");
    EXPECT_EQ(World().foldersListed.front(), share);
    ASSERT_EQ(World().errorBoxes.size(), 1u);
    EXPECT_EQ(World().errorBoxes[0].text,
              L"Impossible de lancer Fambrélune sur votre support " + share + L" !\nFambrélune n'est pas installé ...");
}

TEST_F(RunLauncherTest, WorksOnTheVolumeItRunsFromWithoutALetter)
{
    const std::wstring volume = L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\";
    StartAfresh(volume + L"Outils\\Demarreur.exe");
    World().files.AddFile(volume + L"Appli\\Fambrelune.exe");
    // The system names such a volume's files by its device alone: the settings file is still told
    // apart from a link and rewritten.
    Remember(volume + L"Ancien\\", volume + L"Fambrelune.ini");

    RunLauncher();

    ExpectStartedFrom(volume + L"Appli\\");
    EXPECT_EQ(Remembered(volume + L"Fambrelune.ini"), volume + L"Appli\\");
}

TEST_F(RunLauncherTest, FromAPathOfUnknownFormSearchesStartsAndWritesNothing)
{
    // Wine's report of a program started from a share, which no root can be told from.
    StartAfresh(L"UNC\\srv\\sh\\Outils\\Demarreur.exe");
    World().files.AddFile(L"C:\\Fambrelune.exe");
    World().files.AddFile(L"C:\\UNCFambrélune\\Fambrelune.exe");
    World().files.SetCurrentFolder(L"C:\\");

    EXPECT_EQ(RunLauncher(), 0);

    EXPECT_TRUE(World().shellStarts.empty());
    EXPECT_TRUE(World().foldersListed.empty());
    EXPECT_TRUE(World().fileTests.empty());
    EXPECT_EQ(World().files.changes, 0u);
    EXPECT_TRUE(World().iniFlushes.empty());
    EXPECT_EQ(World().files.Find(L"C:\\UNCFambrelune.ini"), nullptr);
    ASSERT_EQ(World().errorBoxes.size(), 1u);
    EXPECT_EQ(World().errorBoxes[0].text,
              L"Impossible de lancer Fambrélune sur votre support UNC !\nFambrélune n'est pas installé ...");
}

TEST_F(RunLauncherTest, ARememberedFolderTheShellWouldExpandIsStale)
{
    // The shell would start E:\Leurre\Fambrelune.exe, not the file tested; nor does the search take it.
    World().environment[L"NOM"] = L"Leurre";
    // Created before the copy in E:\Z, so the search meets it first and has to go on past it.
    World().files.AddFile(L"E:\\%NOM%\\Fambrelune.exe");
    World().files.AddFile(L"E:\\Z\\Fambrelune.exe");
    Remember(L"E:\\%NOM%\\");

    RunLauncher();

    ExpectStartedFrom(L"E:\\Z\\");
    EXPECT_EQ(Remembered(), L"E:\\Z\\");
}

TEST_F(RunLauncherTest, ARememberedFolderTooLongToStartFromIsStale)
{
    // 246 characters and "Fambrelune.exe" pass the 259 the shell can start.
    const std::wstring tooLong = L"E:\\" + std::wstring(242, L'L') + L"\\";
    // The folder has 3 + 242 + 1 = 246 characters, and the 14 of the program's name make 260, one
    // too many. Being created first, it is also what the search meets first.
    World().files.AddFile(tooLong + L"Fambrelune.exe");
    World().files.AddFile(L"E:\\Court\\Fambrelune.exe");
    Remember(tooLong);

    RunLauncher();

    ExpectStartedFrom(L"E:\\Court\\");
    EXPECT_EQ(Remembered(), L"E:\\Court\\");
}

TEST_F(RunLauncherTest, ShowsTheBoxWhenNoCopyCanBeStarted)
{
    World().files.AddFile(L"E:\\" + std::wstring(242, L'L') + L"\\Fambrelune.exe");

    RunLauncher();

    EXPECT_TRUE(World().shellStarts.empty());
    ASSERT_EQ(World().errorBoxes.size(), 1u);
    EXPECT_EQ(World().files.changes, 0u);
}

TEST_F(RunLauncherTest, TestsTheFolderAgainAfterAHit)
{
    World().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Appli\\");

    RunLauncher();

    // The first test accepts the remembered folder and the second comes with the start, so a hit
    // costs two tests even without a search.
    EXPECT_EQ(World().fileTests,
              (std::vector<std::wstring>{L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\Fambrelune.exe"}));
}

TEST_F(RunLauncherTest, SearchesTheDriveWhenTheRememberedFolderIsStale)
{
    World().files.AddFile(L"E:\\Nouveau\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Ancien\\");

    RunLauncher();

    ExpectStartedFrom(L"E:\\Nouveau\\Appli\\");
    EXPECT_EQ(Remembered(), L"E:\\Nouveau\\Appli\\");
    // The search tests its hit as the start does, and the start tests it again.
    EXPECT_EQ(World().fileTests,
              (std::vector<std::wstring>{L"E:\\Ancien\\Fambrelune.exe", L"E:\\Nouveau\\Appli\\Fambrelune.exe",
                                         L"E:\\Nouveau\\Appli\\Fambrelune.exe"}));
}

TEST_F(RunLauncherTest, LooksWithoutTheSystemsOwnBoxesAndStartsWithTheModeItWasGiven)
{
    // SEM_NOOPENFILEERRORBOX, as whoever started the launcher may have set it.
    const std::uint32_t givenMode = 0x8000;
    World().errorMode = givenMode;
    World().files.AddFile(L"E:\\Nouveau\\Fambrelune.exe");
    Remember(L"E:\\Ancien\\");

    RunLauncher();

    ExpectStartedFrom(L"E:\\Nouveau\\");
    EXPECT_FALSE(World().foldersListed.empty());
    EXPECT_EQ(World().looksWithSystemErrorBoxes, 0u);
    EXPECT_EQ(World().shellStarts[0].errorMode, givenMode);
    EXPECT_EQ(World().errorMode, givenMode);
}

TEST_F(RunLauncherTest, SearchesOnlyTheLaunchersOwnDrive)
{
    World().files.AddFile(L"D:\\Appli\\Fambrelune.exe");
    World().files.AddFile(L"E:\\Copie\\Fambrelune.exe");
    // Moved to E:\Vieux\, which doesn't exist; the search that follows must stay on E: although
    // the settings file names D:.
    Remember(L"D:\\Vieux\\");

    RunLauncher();

    ExpectStartedFrom(L"E:\\Copie\\");
    EXPECT_EQ(World().foldersListed.front(), L"E:\\");
}

TEST_F(RunLauncherTest, ShowsTheErrorBoxNamingTheLaunchersDriveWhenNothingIsFound)
{
    struct Case {
        std::wstring launcher;
        std::wstring remembered;
        std::wstring currentFolder;  // holding a Fambrelune.exe of its own unless on the launcher's drive
        std::wstring text;
    };
    const Case cases[] = {
        {L"E:\\Outils\\Demarreur.exe", L"(none)", L"E:\\Outils",
         L"Impossible de lancer Fambrélune sur votre support E:\\ !\nFambrélune n'est pas installé ..."},
        {L"F:\\Demarreur.exe", L"G:\\Ailleurs\\", L"F:\\",
         L"Impossible de lancer Fambrélune sur votre support F:\\ !\nFambrélune n'est pas installé ..."},
        // Whoever chose the current folder doesn't choose what is started.
        {L"E:\\Outils\\Demarreur.exe", L"(none)", L"C:\\Courant",
         L"Impossible de lancer Fambrélune sur votre support E:\\ !\nFambrélune n'est pas installé ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher + L" in " + c.currentFolder);
        StartAfresh(c.launcher);
        World().files.AddFile(c.launcher.substr(0, 3) + L"Appli\\FAMBRELUNE.EXE");
        if (c.currentFolder[0] != c.launcher[0]) {
            World().files.AddFile(c.currentFolder + L"\\Fambrelune.exe");
        }
        World().files.SetCurrentFolder(c.currentFolder);
        const std::wstring settingsFile = c.launcher.substr(0, 3) + L"Fambrelune.ini";
        if (c.remembered != L"(none)") {
            Remember(c.remembered, settingsFile);
        }

        EXPECT_EQ(RunLauncher(), 0);

        ASSERT_EQ(World().errorBoxes.size(), 1u);
        EXPECT_EQ(World().errorBoxes[0].caption, L"Erreur");
        EXPECT_EQ(World().errorBoxes[0].text, c.text);
        EXPECT_TRUE(World().shellStarts.empty());
        EXPECT_EQ(World().files.changes, 0u);
        EXPECT_EQ(World().iniFlushes.size(), 1u);
    }
}

TEST_F(RunLauncherTest, ReportsRunningOutOfMemoryInTheSameBox)
{
    // Thrown from within the search, which is reached because this drive holds no copy in the
    // default folder.
    World().beforeListing = [](const std::wstring&) { throw std::bad_alloc(); };

    EXPECT_EQ(RunLauncher(), 0);

    ASSERT_EQ(World().errorBoxes.size(), 1u);
    EXPECT_EQ(World().errorBoxes[0].text,
              L"Impossible de lancer Fambrélune sur votre support E:\\ !\nMémoire insuffisante");
}

TEST_F(RunLauncherTest, StartsWithoutAWordWhenTheSettingsFileCantBeWritten)
{
    World().files.AddFile(L"E:\\Nouveau\\Fambrelune.exe");
    Remember(L"E:\\Ancien\\");
    // Set after Remember, since the file must exist for Find to return it. The bit is added to the
    // mask so that the other attributes stay.
    World().files.Find(kSettingsFile)->attributes.mask |= platform::FileAttributes::kReadOnly;

    EXPECT_EQ(RunLauncher(), 0);

    ExpectStartedFrom(L"E:\\Nouveau\\");
    // The old folder is still there, so the next run would find it stale and search again.
    EXPECT_EQ(Remembered(), L"E:\\Ancien\\");
}

TEST_F(RunLauncherTest, StartsWithoutAWordWhenMemoryRunsOutWritingTheFolderBack)
{
    World().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Ancien\\");
    World().whileFileHeld = [] { throw std::bad_alloc(); };

    EXPECT_EQ(RunLauncher(), 0);

    ExpectStartedFrom(L"E:\\Appli\\");
    EXPECT_TRUE(World().errorBoxes.empty());
}

// A folder the file already holds is not written again: that spares the medium.
TEST_F(RunLauncherTest, WritesTheFolderBackOnlyWhenTheFileDoesntHoldIt)
{
    World().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Appli");

    RunLauncher();
    const std::size_t changes = World().files.changes;
    RunLauncher();

    EXPECT_GT(changes, 0u);
    EXPECT_EQ(World().files.changes, changes);
    EXPECT_EQ(Remembered(), L"E:\\Appli\\");
    EXPECT_EQ(World().shellStarts.size(), 2u);
}

}  // namespace
}  // namespace launcher
