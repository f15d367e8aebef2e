#include "launcher/run_launcher.h"

#include <new>

#include <gtest/gtest.h>

#include "platform/fake/fake_world.h"

namespace launcher {
namespace {

using platform::fake::TheWorld;

const std::wstring kSettingsFile = L"E:\\Fambrelune.ini";

class RunLauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::fake::ResetWorld();
        TheWorld().ownProgramPath = L"E:\\Outils\\Demarreur.exe";
        TheWorld().files.AddFile(L"E:\\Outils\\Demarreur.exe");
    }

    static void Remember(const std::wstring& folder, const std::wstring& file = kSettingsFile)
    {
        TheWorld().iniFiles[platform::fake::Folded(file)].sections[L"FAMBRELUNE"][L"EXECUTABLE"] = folder;
    }

    // The remembered folder, or "(absent)" when the settings file holds none.
    static std::wstring Remembered(const std::wstring& file = kSettingsFile)
    {
        auto& files = TheWorld().iniFiles;
        const auto content = files.find(platform::fake::Folded(file));
        if (content == files.end() || !content->second.sections.contains(L"FAMBRELUNE")) {
            return L"(absent)";
        }
        return content->second.sections[L"FAMBRELUNE"][L"EXECUTABLE"];
    }

    static void ExpectStartedFrom(const std::wstring& folder)
    {
        ASSERT_EQ(TheWorld().shellStarts.size(), 1u);
        EXPECT_EQ(TheWorld().shellStarts[0].file, folder + L"Fambrelune.exe");
        EXPECT_EQ(TheWorld().shellStarts[0].folder, folder);
        EXPECT_TRUE(TheWorld().errorBoxes.empty());
    }
};

TEST_F(RunLauncherTest, StartsFromTheDefaultFolderAndRemembersIt)
{
    TheWorld().files.AddFile(L"E:\\Fambrélune\\Fambrelune.exe");

    EXPECT_EQ(RunLauncher(), 0);

    ExpectStartedFrom(L"E:\\Fambrélune\\");
    EXPECT_EQ(TheWorld().files.CurrentFolder(), L"E:\\Fambrélune");
    EXPECT_EQ(Remembered(), L"E:\\Fambrélune\\");
    EXPECT_TRUE(TheWorld().foldersListed.empty());
    EXPECT_EQ(TheWorld().iniFlushes, 1u);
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
        // Empty text is the root of the current drive.
        {L"", L"E:\\Fambrelune.exe", L"\\"},
        // Another drive's folder is taken as it is.
        {L"D:\\Ailleurs", L"D:\\Ailleurs\\Fambrelune.exe", L"D:\\Ailleurs\\"},
        // The file test ignores letter case, as the file system does.
        {L"E:\\appli", L"E:\\Appli\\FAMBRELUNE.EXE", L"E:\\appli\\"},
        {L"E:\\Ωmega\\中文", L"E:\\Ωmega\\中文\\Fambrelune.exe", L"E:\\Ωmega\\中文\\"},
    };
    for (const Case& c : cases) {
        SetUp();
        TheWorld().files.SetCurrentFolder(L"E:\\Outils");
        TheWorld().files.AddFile(c.program);
        Remember(c.stored);

        RunLauncher();

        ExpectStartedFrom(c.startedFrom);
        EXPECT_EQ(Remembered(), c.startedFrom) << testing::PrintToString(c.stored);
        EXPECT_TRUE(TheWorld().foldersListed.empty()) << testing::PrintToString(c.stored);
    }
}

TEST_F(RunLauncherTest, TestsTheFolderAgainAfterAHit)
{
    TheWorld().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Appli\\");

    RunLauncher();

    EXPECT_EQ(TheWorld().fileTests,
              (std::vector<std::wstring>{L"E:\\Appli\\Fambrelune.exe", L"E:\\Appli\\Fambrelune.exe"}));
}

TEST_F(RunLauncherTest, SearchesTheDriveWhenTheRememberedFolderIsStale)
{
    TheWorld().files.AddFile(L"E:\\Nouveau\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Ancien\\");

    RunLauncher();

    ExpectStartedFrom(L"E:\\Nouveau\\Appli\\");
    EXPECT_EQ(Remembered(), L"E:\\Nouveau\\Appli\\");
    EXPECT_EQ(TheWorld().fileTests,
              (std::vector<std::wstring>{L"E:\\Ancien\\Fambrelune.exe", L"E:\\Nouveau\\Appli\\Fambrelune.exe"}));
}

TEST_F(RunLauncherTest, SearchesOnlyTheLaunchersOwnDrive)
{
    TheWorld().files.AddFile(L"D:\\Appli\\Fambrelune.exe");
    TheWorld().files.AddFile(L"E:\\Copie\\Fambrelune.exe");
    Remember(L"D:\\Vieux\\");

    RunLauncher();

    ExpectStartedFrom(L"E:\\Copie\\");
    EXPECT_EQ(TheWorld().foldersListed.front(), L"E:\\");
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
        SetUp();
        TheWorld().ownProgramPath = c.launcher;
        TheWorld().files.AddFile(c.launcher);
        TheWorld().files.AddFile(c.launcher.substr(0, 3) + L"Appli\\FAMBRELUNE.EXE");
        if (c.currentFolder[0] != c.launcher[0]) {
            TheWorld().files.AddFile(c.currentFolder + L"\\Fambrelune.exe");
        }
        TheWorld().files.SetCurrentFolder(c.currentFolder);
        const std::wstring settingsFile = c.launcher.substr(0, 3) + L"Fambrelune.ini";
        if (c.remembered != L"(none)") {
            Remember(c.remembered, settingsFile);
        }

        EXPECT_EQ(RunLauncher(), 0);

        ASSERT_EQ(TheWorld().errorBoxes.size(), 1u);
        EXPECT_EQ(TheWorld().errorBoxes[0].caption, L"Erreur");
        EXPECT_EQ(TheWorld().errorBoxes[0].text, c.text);
        EXPECT_TRUE(TheWorld().shellStarts.empty());
        EXPECT_EQ(TheWorld().iniWrites, 0u);
        EXPECT_EQ(TheWorld().iniFlushes, 1u);
    }
}

TEST_F(RunLauncherTest, ReportsRunningOutOfMemoryInTheSameBox)
{
    TheWorld().beforeListing = [](const std::wstring&) { throw std::bad_alloc(); };

    EXPECT_EQ(RunLauncher(), 0);

    ASSERT_EQ(TheWorld().errorBoxes.size(), 1u);
    EXPECT_EQ(TheWorld().errorBoxes[0].text,
              L"Impossible de lancer Fambrélune sur votre support E:\\ !\nMémoire insuffisante");
}

TEST_F(RunLauncherTest, StartsWithoutAWordWhenTheSettingsFileCantBeWritten)
{
    TheWorld().files.AddFile(L"E:\\Nouveau\\Fambrelune.exe");
    Remember(L"E:\\Ancien\\");
    TheWorld().iniFiles[platform::fake::Folded(kSettingsFile)].writable = false;

    EXPECT_EQ(RunLauncher(), 0);

    ExpectStartedFrom(L"E:\\Nouveau\\");
    EXPECT_EQ(Remembered(), L"E:\\Ancien\\");
}

TEST_F(RunLauncherTest, WritesTheFolderBackOnEveryStart)
{
    TheWorld().files.AddFile(L"E:\\Appli\\Fambrelune.exe");
    Remember(L"E:\\Appli\\");

    RunLauncher();
    RunLauncher();

    EXPECT_EQ(TheWorld().iniWrites, 2u);
    EXPECT_EQ(TheWorld().shellStarts.size(), 2u);
}

}  // namespace
}  // namespace launcher
