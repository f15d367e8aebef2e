#include "launcher/find_program_folder.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "launcher/program_file.h"
#include "platform/folder_listing.h"
#include "platform/paths.h"
#include "tests/fake_world_test.h"

namespace launcher {
namespace {

using platform::FileAttributes;
using platform::fake::FileSystem;

class FindProgramFolderTest : public FakeWorldTest {
protected:
    FileSystem& Files() { return World().files; }

    // Each folder listed whole at most twice (once before the first link, once after), and each
    // refusal at most twice for each entry leading to the folder refused (its own and links'); a
    // folder of uncertain identity, searched by every path, aside. A drive where a link leads to one
    // is left out: the guard bounds the searches through such links only by their number on a path,
    // and a path stopped there leaves every folder above it to be searched again by a shorter path.
    void ExpectListingsWithinTheBound()
    {
        if (HasALinkToAnUncertainFolder(*Files().Find(L"E:\\"))) {
            return;
        }
        std::map<const platform::fake::Node*, std::size_t> entriesLeadingTo;
        CountEntriesLeadingTo(*Files().Find(L"E:\\"), entriesLeadingTo);
        std::map<const platform::fake::Node*, std::size_t> listed;
        std::map<const platform::fake::Node*, std::size_t> refused;
        for (const std::wstring& folder : World().foldersListed) {
            const auto* node = Files().Find(folder);
            ASSERT_NE(node, nullptr) << folder;
            const bool wasRefused = !node->listable || !Files().FindEntry(folder)->listable;
            ++(wasRefused ? refused : listed)[node];
        }
        for (const auto& [node, count] : listed) {
            if (!node->uncertainIdentity) {
                EXPECT_LE(count, 2u) << "listed " << count << " times: " << Name(node);
            }
        }
        for (const auto& [node, count] : refused) {
            if (!node->uncertainIdentity) {
                EXPECT_LE(count, 2 * entriesLeadingTo[node]) << "refused " << count << " times: " << Name(node);
            }
        }
    }

    static bool HasALinkToAnUncertainFolder(const platform::fake::Node& folder)
    {
        return std::any_of(folder.children.begin(), folder.children.end(), [](const auto& child) {
            return child->IsLink() ? child->linkTarget->uncertainIdentity : HasALinkToAnUncertainFolder(*child);
        });
    }

    static void CountEntriesLeadingTo(const platform::fake::Node& folder,
                                      std::map<const platform::fake::Node*, std::size_t>& counts)
    {
        for (const auto& child : folder.children) {
            ++counts[child->IsLink() ? child->linkTarget : child.get()];
            if (!child->IsLink()) {
                CountEntriesLeadingTo(*child, counts);
            }
        }
    }

    static std::string Name(const platform::fake::Node* node)
    {
        std::string name;
        for (const wchar_t character : node->name) {
            name += static_cast<char>(character);
        }
        return name;
    }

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
    Files().AddFolder(L"E:\\Cache", {FileAttributes::kHidden});
    Files().AddFolder(L"E:\\Cache\\Systeme", {FileAttributes::kSystem | FileAttributes::kHidden});
    Files().AddFile(L"E:\\Cache\\Systeme\\Fambrelune.exe", "", {FileAttributes::kHidden});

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

TEST_F(FindProgramFolderTest, TakesOnlyACopyThatCanBeStarted)
{
    // The program's path with its NUL must fit in 260: a folder of 245 characters can hold it, one
    // of 246 to 256 can be listed ("*.*" and the NUL make 260) but not started from, nor one deeper.
    const auto folderOf = [](wchar_t drive, std::size_t length) {
        const std::wstring root = std::wstring(1, drive) + L":\\";
        return root + std::wstring(length - root.size() - 1, L'D') + L"\\";
    };
    Files().AddFile(folderOf(L'E', 245) + L"Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), folderOf(L'E', 245));

    for (const std::size_t length : {246u, 256u}) {
        SCOPED_TRACE(length);
        platform::fake::ResetWorld();
        Files().AddFile(folderOf(L'E', length) + L"Fambrelune.exe");
        Files().AddFile(folderOf(L'E', length) + L"Plus\\Fambrelune.exe");
        Files().AddFile(L"E:\\Startable\\Fambrelune.exe");
        EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Startable\\");
        EXPECT_NE(std::find(World().foldersListed.begin(), World().foldersListed.end(), folderOf(L'E', length)),
                  World().foldersListed.end());
    }
}

TEST_F(FindProgramFolderTest, CountsThePathLimitInUtf16CodeUnits)
{
    // U+1D11E lies beyond U+FFFF: two code units. With "E:\", "\Fambrelune.exe" and the NUL, a
    // folder of 120 of them fits in 260 units; one of 121 doesn't, though both are far fewer characters.
    const auto folderOfClefs = [](const std::wstring& root, int clefs) {
        std::wstring folder = root;
        for (int clef = 0; clef < clefs; ++clef) {
            folder += L"\U0001D11E";
        }
        return folder + L"\\";
    };
    Files().AddFile(folderOfClefs(L"E:\\", 120) + L"Fambrelune.exe");
    Files().AddFile(folderOfClefs(L"F:\\", 121) + L"Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), folderOfClefs(L"E:\\", 120));
    EXPECT_EQ(FindProgramFolder(L"F:\\"), L"");
}

TEST_F(FindProgramFolderTest, NamesOutsideAnyCodePageAreFollowedAsTheyAre)
{
    Files().AddFile(L"E:\\Œuvres\\Ωmega\\中文\\Fambrelune.exe");
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Œuvres\\Ωmega\\中文\\");
}

TEST_F(FindProgramFolderTest, SearchesAsWellWhereTheSystemRefusesItsFasterListings)
{
    // As Vista, which lacks the fast plain listing and the one with 128-bit ids, and refuses them
    // with codes nothing promises; and a file system without the listing with 64-bit ids either.
    Files().AddFolder(L"E:\\A");
    Files().AddLink(L"E:\\A\\Boucle", L"E:\\");
    Files().AddFile(L"E:\\Z\\Fambrelune.exe");
    World().fastListingRefusal = 124;
    World().longIdListingRefusal = 1;
    for (const std::uint32_t idListingRefusal : {0u, 50u}) {
        SCOPED_TRACE(idListingRefusal);
        World().idListingRefusal = idListingRefusal;
        World().foldersListed.clear();

        EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Z\\");
        ExpectNoFolderListedTwice();
    }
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

TEST_F(FindProgramFolderTest, AFolderSearchedBeforeTheFirstLinkIsSearchedOnceMoreAtMost)
{
    Files().AddFolder(L"E:\\A\\Profond");
    Files().AddLink(L"E:\\B\\VersA", L"E:\\A");
    Files().AddLink(L"E:\\C\\VersA", L"E:\\A");
    Files().AddLink(L"E:\\D\\VersProfond", L"E:\\A\\Profond");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    EXPECT_EQ(World().foldersListed,
              (std::vector<std::wstring>{L"E:\\", L"E:\\A\\", L"E:\\A\\Profond\\", L"E:\\B\\", L"E:\\B\\VersA\\",
                                         L"E:\\B\\VersA\\Profond\\", L"E:\\C\\", L"E:\\D\\"}));
}

TEST_F(FindProgramFolderTest, AFolderRefusedThroughALinkIsSearchedByItsOwnPath)
{
    // As "Documents and Settings", a junction to C:\Users that everyone is refused, listed first.
    Files().AddFolder(L"E:\\Users\\Moi");
    Files().AddLink(L"E:\\Documents and Settings", L"E:\\Users");
    Files().AddFile(L"E:\\Users\\Moi\\Fambrelune.exe");
    Files().MakeUnlistable(L"E:\\Documents and Settings");
    auto& rootEntries = Files().Find(L"E:\\")->children;
    std::rotate(rootEntries.begin(), rootEntries.begin() + 1, rootEntries.end());

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Users\\Moi\\");
}

TEST_F(FindProgramFolderTest, AFolderOfUncertainIdentityIsSearchedByEveryPath)
{
    Files().AddFolder(L"E:\\A");
    Files().AddLink(L"E:\\B\\VersA", L"E:\\A");
    Files().AddLink(L"E:\\C\\VersA", L"E:\\A");
    Files().Find(L"E:\\A")->uncertainIdentity = true;

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"");
    for (const std::wstring folder : {L"E:\\A\\", L"E:\\B\\VersA\\", L"E:\\C\\VersA\\"}) {
        EXPECT_EQ(std::count(World().foldersListed.begin(), World().foldersListed.end(), folder), 1) << folder;
    }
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

// The search as it would be without any guard: every directory entry followed, links included.
std::wstring UnguardedSearch(const std::wstring& folder)
{
    platform::FolderListing listing(folder, platform::FolderListing::FileIds::LeftOut);
    platform::DirectoryEntry entry;
    while (listing.Next(entry)) {
        if (entry.attributes.IsDirectory()) {
            const std::wstring found = UnguardedSearch(folder + entry.name + L"\\");
            if (!found.empty()) {
                return found;
            }
        } else if (entry.name == L"Fambrelune.exe" && CheckProgram(folder) == ProgramCheck::Startable) {
            return folder;
        }
    }
    return L"";
}

// A random drive: folders with names short and near the path limit, some hidden, some that can't
// be listed or whose identity is uncertain; a few copies of the program and near misses; links,
// some refused as a junction can be while their target isn't.
// Without loops, a link only leads to a folder made after the one holding it, and every folder
// is made after its parent, so no path comes back to where it went through.
class RandomDrive {
public:
    // Without long names no path reaches the path limit.
    RandomDrive(std::uint32_t seed, bool withLoops, bool longNames = true)
        : random_(seed), withLoops_(withLoops), longNames_(longNames)
    {
    }

    void Make(platform::fake::World& world)
    {
        FileSystem& files = world.files;
        folders_ = {L"E:"};
        const int folderCount = Between(1, 30);
        for (int made = 0; made < folderCount; ++made) {
            const std::wstring parent = folders_[Below(folders_.size())];
            const std::wstring folder = parent + L"\\" + Name(made);
            files.AddFolder(folder, {OneIn(5) ? FileAttributes::kHidden : 0});
            folders_.push_back(folder);
            if (OneIn(12)) {
                files.MakeUnlistable(folder);
            }
            if (OneIn(12)) {
                files.Find(folder)->uncertainIdentity = true;
            }
        }
        const int linkCount = Between(0, 6);
        for (int made = 0; made < linkCount; ++made) {
            const std::size_t from = Below(folders_.size());
            const std::size_t to = withLoops_ ? Below(folders_.size()) : from + 1 + Below(folders_.size() - from);
            if (to < folders_.size()) {
                const std::wstring link = folders_[from] + L"\\" + Name(100 + made);
                files.AddLink(link, folders_[to]);
                if (OneIn(4)) {
                    files.MakeUnlistable(link);
                }
            }
        }
        for (int placed = Between(0, 3); placed > 0; --placed) {
            files.AddFile(folders_[Below(folders_.size())] + (OneIn(4) ? L"\\FAMBRELUNE.EXE" : L"\\Fambrelune.exe"));
        }
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::size_t Below(std::size_t count) { return static_cast<std::size_t>(Between(0, static_cast<int>(count) - 1)); }
    bool OneIn(int chances) { return Between(1, chances) == 1; }

    // Unique among siblings whatever the letter case; a third are long enough for a path of three
    // or four of them to cross the limits of listing and starting.
    std::wstring Name(int number)
    {
        const std::wstring name = L"n" + std::to_wstring(number);
        return longNames_ && OneIn(3) ? name + std::wstring(static_cast<std::size_t>(Between(50, 120)), L'x') : name;
    }

    std::mt19937 random_;
    bool withLoops_;
    bool longNames_;
    std::vector<std::wstring> folders_;
};

std::uint32_t BaseSeed()
{
    // RANDOM_DRIVE_SEED replays a failed run.
    const char* given = std::getenv("RANDOM_DRIVE_SEED");
    return given != nullptr ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device()();
}

TEST_F(FindProgramFolderTest, OnRandomDrivesWithoutLoopsFindsWhatTheUnguardedSearchFinds)
{
    const std::uint32_t base = BaseSeed();
    for (std::uint32_t drive = 0; drive < 400; ++drive) {
        SCOPED_TRACE("RANDOM_DRIVE_SEED=" + std::to_string(base + drive));
        platform::fake::ResetWorld();
        RandomDrive(base + drive, false).Make(World());

        const std::wstring found = FindProgramFolder(L"E:\\");
        const std::size_t guardedListings = World().foldersListed.size();
        World().foldersListed.clear();
        EXPECT_EQ(found, UnguardedSearch(L"E:\\"));
        EXPECT_LE(guardedListings, World().foldersListed.size());
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(FindProgramFolderTest, OnRandomDrivesWithLoopsEnds)
{
    const std::uint32_t base = BaseSeed();
    for (std::uint32_t drive = 0; drive < 400; ++drive) {
        SCOPED_TRACE("RANDOM_DRIVE_SEED=" + std::to_string(base + drive));
        platform::fake::ResetWorld();
        RandomDrive(base + drive, true).Make(World());
        // A search that doesn't end is stopped where it passes the bound.
        const std::size_t bound = 20000;
        World().beforeListing = [&](const std::wstring&) {
            if (World().foldersListed.size() > bound) {
                throw std::runtime_error("endless search");
            }
        };

        EXPECT_NO_THROW(FindProgramFolder(L"E:\\"));
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(FindProgramFolderTest, OnRandomDrivesListsEachFolderAtMostTwice)
{
    const std::uint32_t base = BaseSeed();
    for (std::uint32_t drive = 0; drive < 400; ++drive) {
        SCOPED_TRACE("RANDOM_DRIVE_SEED=" + std::to_string(base + drive));
        for (const bool withLoops : {false, true}) {
            platform::fake::ResetWorld();
            RandomDrive(base + drive, withLoops, false).Make(World());

            const std::wstring found = FindProgramFolder(L"E:\\");
            ExpectListingsWithinTheBound();
            if (!withLoops) {
                World().foldersListed.clear();
                EXPECT_EQ(found, UnguardedSearch(L"E:\\"));
            }
        }
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(FindProgramFolderTest, RefusedListingsBelowLinkedFoldersCostOnlyTheirOwnOpens)
{
    // Each of X1 to X7 holds a folder whose listing is refused, as System Volume Information is at
    // every NTFS root, and six links to the next: a refusal counted against the folders above it
    // searched the tree again through each link, 6^6 times at the last level.
    const int levels = 7;
    for (int level = 1; level <= levels; ++level) {
        const std::wstring here = L"E:\\X" + std::to_wstring(level);
        Files().AddFolder(here + L"\\R");
        Files().MakeUnlistable(here + L"\\R");
        Files().AddFolder(L"E:\\X" + std::to_wstring(level + 1));
    }
    for (int level = 1; level <= levels; ++level) {
        for (int link = 1; link <= 6; ++link) {
            Files().AddLink(L"E:\\X" + std::to_wstring(level) + L"\\Lien" + std::to_wstring(link),
                            L"E:\\X" + std::to_wstring(level + 1));
        }
    }
    Files().AddFile(L"E:\\zzz\\Fambrelune.exe");

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\zzz\\");
    ExpectListingsWithinTheBound();
    EXPECT_LT(World().foldersListed.size(), 60u);
}

TEST_F(FindProgramFolderTest, AfterTheFirstLinkIdentifiesFoldersFromTheirListingsOpeningOnlyLinks)
{
    Files().AddFolder(L"E:\\A\\B\\C");
    Files().AddFolder(L"E:\\D\\E");
    Files().AddLink(L"E:\\A\\Boucle", L"E:\\");
    Files().AddFolder(L"E:\\F\\G");
    Files().AddFile(L"E:\\Z\\Fambrelune.exe");
    auto& entriesOfA = Files().Find(L"E:\\A")->children;
    std::rotate(entriesOfA.begin(), entriesOfA.begin() + 1, entriesOfA.end());  // the link first

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\Z\\");
    // At the first link, the folders on the current path, then the other entries of their
    // listings, made without ids; below them, links only: C and G are known from their listings.
    EXPECT_EQ(World().foldersOpened, (std::vector<std::wstring>{L"E:\\", L"E:\\A\\", L"E:\\A\\Boucle\\", L"E:\\A\\B\\",
                                                                L"E:\\D\\", L"E:\\F\\", L"E:\\Z\\"}));
}

TEST_F(FindProgramFolderTest, TakesOnlyAFolderWhoseProgramPassesTheStartTest)
{
    // A dangling link named like the program is listed as a file but isn't one; a path the shell
    // would expand starts another program. The search goes on to a copy it can start.
    Files().AddFile(L"E:\\A\\Cible.exe");
    Files().AddFileLink(L"E:\\A\\Fambrelune.exe", L"E:\\A\\Cible.exe");
    Files().Delete(L"E:\\A\\Cible.exe");
    Files().AddFile(L"E:\\B\\%NOM%\\Fambrelune.exe");
    Files().AddFile(L"E:\\B\\%nom pas défini%\\Fambrelune.exe");
    Files().AddFile(L"E:\\C\\Fambrelune.exe");
    World().environment[L"Nom"] = L"Leurre";

    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\B\\%nom pas défini%\\");
    World().environment[L"NOM PAS DÉFINI"] = L"Leurre";
    EXPECT_EQ(FindProgramFolder(L"E:\\"), L"E:\\C\\");
}

}  // namespace
}  // namespace launcher
