#include "launcher/find_program_folder.h"

#include <algorithm>
#include <set>

#include "tests/fake_world_test.h"

namespace launcher {
namespace {

using platform::fake::FileSystem;

class FindProgramFolderTest : public FakeWorldTest {
protected:
    FileSystem& Files() { return World().files; }

    // Each folder listed once at most, whatever path led to it.
    void ExpectNoFolderListedTwice()
    {
        std::set<std::uint64_t> listed;
        for (const std::wstring& folder : World().foldersListed) {
            const auto* node = Files().Find(folder);
            ASSERT_NE(node, nullptr) << folder;
            EXPECT_TRUE(listed.insert(node->identity).second) << "listed again: " << folder;
        }
    }
};

TEST_F(FindProgramFolderTest, TakesTheFirstHitInTheFileSystemsOrder)
{
    struct Case {
        std::vector<std::wstring> files;  // created in this order, which is the listing order
        std::wstring expected;
    };
    const Case cases[] = {
        {{L"E:\\A\\C\\Fambrelune.exe", L"E:\\B\\Fambrelune.exe"}, L"E:\\A\\C\\"},
        {{L"E:\\B\\Fambrelune.exe", L"E:\\A\\C\\Fambrelune.exe"}, L"E:\\B\\"},
        // A subfolder listed before the executable is searched through first.
        {{L"E:\\X\\Sous\\Fambrelune.exe", L"E:\\X\\Fambrelune.exe"}, L"E:\\X\\Sous\\"},
        {{L"E:\\X\\Fambrelune.exe", L"E:\\X\\Sous\\Fambrelune.exe"}, L"E:\\X\\"},
        {{L"E:\\Fambrelune.exe"}, L"E:\\"},
        {{L"E:\\Un\\Deux\\Trois\\Quatre\\Fambrelune.exe"}, L"E:\\Un\\Deux\\Trois\\Quatre\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        platform::fake::ResetWorld();
        for (const std::wstring& file : c.files) {
            Files().AddFile(file);
        }
        EXPECT_EQ(FindProgramFolder(L"E:\\"), c.expected);
    }
}

TEST_F(FindProgramFolderTest, StopsListingEverywhereAtTheFirstHit)
{
    Files().AddFile(L"E:\\A\\B\\Fambrelune.exe");
    Files().AddFolder(L"E:\\A\\C");
    Files().AddFolder(L"E:\\D");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\A\\B\\");
    EXPECT_EQ(World().foldersListed, (std::vector<std::wstring>{L"E:\\", L"E:\\A\\", L"E:\\A\\B\\"}));
}

TEST_F(FindProgramFolderTest, MatchesOnlyTheExactFileName)
{
    const std::wstring nearMisses[] = {L"FAMBRELUNE.EXE", L"fambrelune.exe",     L"Fambrelune.exe ",
                                       L"Fambrelune.ex",  L"Fambrelune.exe.lnk", L"Fambrélune.exe"};
    for (const std::wstring& name : nearMisses) {
        SCOPED_TRACE(name);
        platform::fake::ResetWorld();
        Files().AddFile(L"E:\\Appli\\" + name);
        EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    }
}

TEST_F(FindProgramFolderTest, SearchesAFolderNamedLikeTheProgramButNeverTakesIt)
{
    Files().AddFolder(L"E:\\Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");

    Files().AddFile(L"E:\\Fambrelune.exe\\Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Fambrelune.exe\\");
}

TEST_F(FindProgramFolderTest, SearchesHiddenAndSystemFoldersLikeAnyOther)
{
    Files().AddFolder(L"E:\\Cache", FileSystem::kHidden);
    Files().AddFolder(L"E:\\Cache\\Systeme", FileSystem::kSystem | FileSystem::kHidden);
    Files().AddFile(L"E:\\Cache\\Systeme\\Fambrelune.exe", "", FileSystem::kHidden);

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Cache\\Systeme\\");
}

TEST_F(FindProgramFolderTest, GoesOnPastFoldersThatCantBeListed)
{
    Files().AddFile(L"E:\\A\\Fambrelune.exe");
    Files().AddFile(L"E:\\B\\Fambrelune.exe");
    Files().MakeUnlistable(L"E:\\A");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\B\\");
}

TEST_F(FindProgramFolderTest, FindsNothingOnAnEmptyOrMissingDrive)
{
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    Files().AddFolder(L"E:\\Vide");
    Files().AddFile(L"E:\\Vide\\Autre.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
}

TEST_F(FindProgramFolderTest, LeavesOutFoldersBeyondThePathLimit)
{
    // A folder of 253 characters can be listed ("*.*" and the NUL make 257); one 6 deeper can't.
    std::wstring folder = L"E:\\";
    for (int level = 0; level < 25; ++level) {
        folder += L"Dossier" + std::to_wstring(level % 10) + L"x\\";
    }
    Files().AddFile(folder + L"Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), folder);

    platform::fake::ResetWorld();
    Files().AddFile(folder + L"Suite\\Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
}

TEST_F(FindProgramFolderTest, CountsThePathLimitInUtf16CodeUnits)
{
    // U+1D11E lies beyond U+FFFF: two code units. A folder of 126 of them can be listed ("E:\", 252
    // units, "\*.*" and the NUL make 260); one of 127 can't, though both are far fewer characters.
    const auto folderOfClefs = [](const std::wstring& root, int clefs) {
        std::wstring folder = root;
        for (int clef = 0; clef < clefs; ++clef) {
            folder += L"\U0001D11E";
        }
        return folder + L"\\";
    };
    Files().AddFile(folderOfClefs(L"E:\\", 126) + L"Fambrelune.exe");
    Files().AddFile(folderOfClefs(L"F:\\", 127) + L"Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), folderOfClefs(L"E:\\", 126));
    EXPECT_EQ(FindProgramFolder(L"F:\\"), L"");
}

TEST_F(FindProgramFolderTest, NamesOutsideAnyCodePageAreFollowedAsTheyAre)
{
    Files().AddFile(L"E:\\Œuvres\\Ωmega\\中文\\Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Œuvres\\Ωmega\\中文\\");
}

TEST_F(FindProgramFolderTest, LinksBackIntoTheTreeEndTheSearchOnce)
{
    Files().AddFolder(L"E:\\A");
    Files().AddLink(L"E:\\A\\Boucle1", L"E:\\");
    Files().AddLink(L"E:\\A\\Boucle2", L"E:\\");
    Files().AddLink(L"E:\\A\\Parent", L"E:\\A");
    Files().AddFile(L"E:\\Z\\Fambrelune.exe");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Z\\");
    ExpectNoFolderListedTwice();
}

TEST_F(FindProgramFolderTest, FoldersReachedThroughLinksAreSearchedOnce)
{
    // Every level holds two links to the next one: followed blindly, 2^12 searches of the last.
    const int levels = 12;
    for (int level = 0; level < levels; ++level) {
        const std::wstring here = L"E:\\N" + std::to_wstring(level);
        const std::wstring next = L"E:\\N" + std::to_wstring(level + 1);
        Files().AddFolder(next);
        Files().AddLink(here + L"\\Lien1", next);
        Files().AddLink(here + L"\\Lien2", next);
    }
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    ExpectNoFolderListedTwice();
}

TEST_F(FindProgramFolderTest, AFolderSearchedBeforeTheFirstLinkIsNotSearchedAgainThroughIt)
{
    Files().AddFolder(L"E:\\A\\Profond");
    Files().AddLink(L"E:\\B\\VersA", L"E:\\A");
    Files().AddLink(L"E:\\C\\VersProfond", L"E:\\A\\Profond");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    ExpectNoFolderListedTwice();
}

TEST_F(FindProgramFolderTest, AFolderReachedThroughALinkFirstIsNotSearchedAgainByItsOwnPath)
{
    Files().AddFolder(L"E:\\A");
    Files().AddFolder(L"E:\\B\\Sous");
    Files().AddLink(L"E:\\A\\VersB", L"E:\\B");
    Files().AddFile(L"E:\\B\\Sous\\Fambrelune.exe");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\A\\VersB\\Sous\\");
}

TEST_F(FindProgramFolderTest, AFolderCutShortThroughALinkIsSearchedAgainByItsShorterPath)
{
    // Through either link, E:\L\<200 A>\<100 B>\*.* is beyond the path limit; by its own path it isn't.
    const std::wstring longName(200, L'A');
    const std::wstring programFolder = L"E:\\Z\\" + std::wstring(100, L'B') + L"\\";
    Files().AddFolder(L"E:\\L");
    Files().AddFolder(L"E:\\M");
    Files().AddFile(programFolder + L"Fambrelune.exe");
    Files().AddLink(L"E:\\L\\" + longName, L"E:\\Z");
    Files().AddLink(L"E:\\M\\" + longName, L"E:\\Z");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), programFolder);
    // A path no shorter than one already cut short is not tried again.
    EXPECT_EQ(std::count(World().foldersListed.begin(), World().foldersListed.end(), L"E:\\M\\" + longName + L"\\"), 0);
}

TEST_F(FindProgramFolderTest, LoopsThroughLongLinksStillEnd)
{
    // Each level links to the root and twice to the next level, under names that soon reach the
    // path limit: every path is cut short somewhere, yet the search ends.
    const int levels = 10;
    for (int level = 0; level < levels; ++level) {
        const std::wstring here = L"E:\\N" + std::to_wstring(level);
        const std::wstring next = L"E:\\N" + std::to_wstring(level + 1);
        Files().AddFolder(next);
        Files().AddLink(here + L"\\" + std::wstring(40, L'a'), next);
        Files().AddLink(here + L"\\" + std::wstring(41, L'b'), next);
        Files().AddLink(here + L"\\Racine", L"E:\\");
    }

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    EXPECT_LT(World().foldersListed.size(), 1000u);
}

}  // namespace
}  // namespace launcher
