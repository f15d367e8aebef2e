// The platform's behaviours the programs rely on, one table run against both implementations: the
// fakes the unit tests trust, and Win32 (under Wine here). A row that fails on one of them shows a
// fake drifting from the system, or a system unlike what the programs expect.
//
// Where Wine and Windows differ, the fakes follow Windows and the row says WINE_DIFFERS_HERE: it then
// skips under Wine, saying why.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/folder_listing.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/whole_files.h"
#include "tests/contract/world.h"

namespace {

using platform::FileAttributes;
using platform::RegistryValue;

// Sets up worlds of folders, files, links, ini files and registry keys through the contract
// helpers, acts on them through the platform layer, then checks what the platform or the helpers
// report back. This fixture brackets every row with BeginRow and EndRow, and a row that needs
// files or keys begins from NewFolder or NewKey, so rows don't lean on one another. The small
// functions below cut a listing or a key opening down to one call. Two macros end a row early,
// where Wine is known to differ or where access to a folder can't be refused.
class ContractTest : public testing::Test {
protected:
    void SetUp() override { contract::BeginRow(); }
    void TearDown() override { contract::EndRow(); }
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the body of a row, not in
// a helper. Checks placed above it still run under Wine; only those after it are skipped, so it
// should stand as low in a row as the difference allows.
#define WINE_DIFFERS_HERE(how)                          \
    if (contract::UnderWine()) {                        \
        GTEST_SKIP() << "Wine differs here: " << (how); \
    }

// RefuseListing makes the folder refuse to be listed and returns an empty text, or returns the
// reason it could not, which becomes the skip message. Rows fill the folder before this line,
// while it can still be written to.
#define SKIP_UNLESS_REFUSED(folder)                                              \
    if (const std::string why = contract::RefuseListing(folder); !why.empty()) { \
        GTEST_SKIP() << why;                                                     \
    }

// A folder's entries as the programs see them.
std::vector<platform::DirectoryEntry> Listed(const std::wstring& folder, platform::FolderListing::FileIds ids)
{
    std::vector<platform::DirectoryEntry> entries;
    // Whether the listing failed isn't looked at here. A row that expects a failure asks
    // ListingFailureOf instead.
    platform::FolderListing listing(folder, ids);
    // One entry object serves the whole walk and is filled again by each call to Next, so what is
    // kept must be the copy that push_back makes.
    for (platform::DirectoryEntry entry; listing.Next(entry);) {
        entries.push_back(entry);
    }
    return entries;
}

// Keeps the listing's own order and any duplicates, so that comparing the result with a whole
// vector checks order, count and names at once.
std::vector<std::wstring> ListedNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    for (const auto& entry : Listed(folder, platform::FolderListing::FileIds::LeftOut)) {
        names.push_back(entry.name);
    }
    return names;
}

// Failure is asked straight after construction, without a call to Next: a listing has to know by
// then whether its folder could be listed. No value means that it could.
std::optional<platform::ListingFailure> ListingFailureOf(const std::wstring& folder)
{
    return platform::FolderListing(folder, platform::FolderListing::FileIds::LeftOut).Failure();
}

// Lists with file ids, unlike ListedNames, since its callers compare them. The name must match
// exactly, letter case included; without a match the result is empty, so rows assert it before
// reading the entry.
std::optional<platform::DirectoryEntry> ListedEntry(const std::wstring& folder, const std::wstring& name)
{
    for (const auto& entry : Listed(folder, platform::FolderListing::FileIds::Listed)) {
        if (entry.name == name) {
            return entry;
        }
    }
    return std::nullopt;
}

// An identity that can't be had becomes sixteen zero bytes, the same as an entry whose id was left
// out. Two failures would thus compare equal, and a row that compares ids has to rule zeros out as
// well.
std::array<std::uint8_t, 16> FileIdOf(const std::wstring& folder)
{
    const auto identity = platform::IdentifyFolder(folder, false);
    return identity ? identity->file : std::array<std::uint8_t, 16>{};
}

// Paths are taken below the current user's root. Full access is the default because most rows
// write or create; the row about refused writes passes KeyRead instead.
platform::RegistryKey OpenKey(const std::wstring& path, platform::IfMissing ifMissing, platform::LinkAtEnd linkAtEnd,
                              platform::RegistryAccess access = platform::RegistryAccess::KeyAllAccess)
{
    return platform::RegistryKey::Open(platform::RegistryKey::CurrentUser(), path, access, ifMissing, linkAtEnd);
}

// Opens the key afresh, so a row sees what the registry holds and not what a key object it already
// has might remember.
std::vector<std::wstring> ValueNames(const std::wstring& path)
{
    return OpenKey(path, platform::IfMissing::Fail, platform::LinkAtEnd::Follow).ValueNames();
}

// --- Listings ---

TEST_F(ContractTest, ListingGivesEveryEntryOnceInTheFileSystemsOrder)
{
    const std::wstring folder = contract::NewFolder();
    // The entries are made in an order that isn't the name order, so a sorted listing can be told
    // from one in creation order.
    contract::AddFile(folder + L"b.txt", "b");
    contract::AddFolder(folder + L"A");
    contract::AddFile(folder + L"Caché", "", {FileAttributes::kHidden});
    contract::AddFile(folder + L"d.sys", "", {FileAttributes::kSystem});

    const std::vector<std::wstring> made{L"b.txt", L"A", L"Caché", L"d.sys"};
    std::vector<std::wstring> expected = made;
    // Where listings come sorted, the order expected is A, b.txt, Caché, d.sys, since CompareNames
    // ignores letter case; elsewhere it is the order of creation, beginning with b.txt.
    if (contract::ListingsSorted()) {
        std::sort(expected.begin(), expected.end(),
                  [](const auto& left, const auto& right) { return platform::CompareNames(left, right) < 0; });
    }
    EXPECT_EQ(ListedNames(folder), expected);
    // Each attribute is compared with whether this is the one entry that should have it, so an
    // attribute missing from its entry and one showing up on another both fail.
    for (const auto& entry : Listed(folder, platform::FolderListing::FileIds::LeftOut)) {
        SCOPED_TRACE(testing::PrintToString(entry.name));
        EXPECT_EQ(entry.attributes.IsDirectory(), entry.name == L"A");
        EXPECT_EQ(entry.attributes.HasAny(FileAttributes::kHidden), entry.name == L"Caché");
        EXPECT_EQ(entry.attributes.HasAny(FileAttributes::kSystem), entry.name == L"d.sys");
    }
}

// The folder holds one file, so a listing that passed on the entries \".\" and \"..\" would give
// three names instead of one.
TEST_F(ContractTest, ListingOfASubfolderLeavesTheDotsOut)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFile(folder + L"f", "");

    std::vector<std::wstring> names;
    platform::FolderListing listing(folder, platform::FolderListing::FileIds::LeftOut);
    for (platform::DirectoryEntry entry; listing.Next(entry);) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"f"}));
}

TEST_F(ContractTest, ListingOfWhatIsNoFolderFails)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFile(folder + L"fichier", "");

    EXPECT_EQ(ListingFailureOf(folder + L"absent\\"), platform::ListingFailure::NoSuchFolder);
    // A file listed as a folder fails too, though not for one reason everywhere (Wine: another).
    EXPECT_NE(ListingFailureOf(folder + L"fichier\\"), std::nullopt);
    // The folder itself lists without failure, which shows that the two failures above come from
    // the names added to it.
    EXPECT_EQ(ListingFailureOf(folder), std::nullopt);
}

// The pattern "<folder>*.*" must hold in 259 characters: a folder of 256 is listed, one of 257 isn't,
// although the system holds it.
TEST_F(ContractTest, ListingFailsForAFolderPastThePathLimit)
{
    const std::wstring folder = contract::NewFolder();
    // Lengths are counted in UTF-16 units, as the limit is, because wchar_t is wider than that on
    // some systems.
    const std::size_t used = platform::Utf16Length(folder);
    // The subtractions below are unsigned and would wrap round for a base folder longer than 255.
    // Below 200, at least 56 characters are left for the name that fills the path up.
    ASSERT_LT(used, 200u);
    // With a base of 40 units, 215 letters and the backslash make 256, and the pattern's three
    // characters bring it to 259. The next folder has one letter more: 257, then 260, one past the
    // limit.
    const std::wstring longest = folder + std::wstring(255 - used, L'a') + L"\\";
    const std::wstring tooLong = folder + std::wstring(256 - used, L'b') + L"\\";
    // Both folders get a file, so AddFile has to be able to write past the limit that the listing
    // keeps to, and a successful listing shows an entry rather than an empty result.
    contract::AddFile(longest + L"f", "");
    contract::AddFile(tooLong + L"f", "");
    ASSERT_EQ(platform::Utf16Length(longest), 256u);

    EXPECT_EQ(ListedNames(longest), std::vector<std::wstring>{L"f"});
    EXPECT_EQ(ListingFailureOf(tooLong), platform::ListingFailure::TooLong);
}

// The refused rows' names are plain ASCII: the unprivileged run's Wine has no locale for others.
TEST_F(ContractTest, ListingFailsForARefusedFolderAndThroughALinkToIt)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFile(folder + L"Refuse\\f", "");
    // The link is made while its target can still be reached; access is refused only afterwards.
    contract::AddFolderLink(folder + L"Lien", folder + L"Refuse");
    SKIP_UNLESS_REFUSED(folder + L"Refuse\\");

    EXPECT_EQ(ListingFailureOf(folder + L"Refuse\\"), platform::ListingFailure::Refused);
    EXPECT_EQ(ListingFailureOf(folder + L"Lien\\"), platform::ListingFailure::Refused);
    // The folder holding it lists it as usual.
    EXPECT_EQ(ListedNames(folder).size(), 2u);
}

// Windows checks a folder's own access rules, not those of the folders above it, which every user
// passes through.
TEST_F(ContractTest, ListingOfAFolderBelowARefusedOneSucceeds)
{
    const std::wstring folder = contract::NewFolder();
    // Only the file is asked for: AddFile makes the folders on the way to it.
    contract::AddFile(folder + L"Refuse\\Ouvert\\f", "");
    SKIP_UNLESS_REFUSED(folder + L"Refuse\\");
    WINE_DIFFERS_HERE("Unix needs the right to search every folder above (mode 000 refuses it)");

    EXPECT_EQ(ListedNames(folder + L"Refuse\\Ouvert\\"), std::vector<std::wstring>{L"f"});
}

// Ids reach the programs by two roads, an entry of a listing and IdentifyFolder, and comparing one
// with the other only makes sense if both give the same bytes for the same folder.
TEST_F(ContractTest, ListingGivesAFoldersIdAsItsIdentityDoes)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFolder(folder + L"Un");
    contract::AddFolder(folder + L"Deux");

    const auto one = ListedEntry(folder, L"Un");
    const auto two = ListedEntry(folder, L"Deux");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->fileId, FileIdOf(folder + L"Un\\"));
    EXPECT_EQ(two->fileId, FileIdOf(folder + L"Deux\\"));
    // Equality alone would also hold if both roads gave zeros. Two different ids, one of them
    // checked against zeros, show that real ones were read.
    EXPECT_NE(one->fileId, two->fileId);
    EXPECT_NE(one->fileId, (std::array<std::uint8_t, 16>{}));
    // Without ids asked for, the field must stay all zeros rather than hold something that could
    // be taken for an id.
    for (const auto& entry : Listed(folder, platform::FolderListing::FileIds::LeftOut)) {
        EXPECT_EQ(entry.fileId, (std::array<std::uint8_t, 16>{})) << "ids left out";
    }
}

TEST_F(ContractTest, ListingGivesALinkItsOwnId)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFolder(folder + L"Cible");
    contract::AddFolderLink(folder + L"Lien", folder + L"Cible");
    WINE_DIFFERS_HERE("Wine's listing gives a link to a folder its target's id");

    const auto link = ListedEntry(folder, L"Lien");
    ASSERT_TRUE(link);
    // Only the difference from the target's id is checked. Were the two equal, a walk comparing
    // ids would take the link for the folder it leads to.
    EXPECT_NE(link->fileId, FileIdOf(folder + L"Cible\\"));
}

TEST_F(ContractTest, IdentityOfAFolderFollowsLinks)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFolder(folder + L"Cible");
    contract::AddFolder(folder + L"Autre");
    contract::AddFolderLink(folder + L"Lien", folder + L"Cible");

    const auto target = platform::IdentifyFolder(folder + L"Cible\\", true);
    const auto link = platform::IdentifyFolder(folder + L"Lien\\", true);
    const auto other = platform::IdentifyFolder(folder + L"Autre\\", true);
    ASSERT_TRUE(target && link && other);
    // The volume is filled in only when the second argument is true; the same folder asked with
    // false, below, gives an empty one. A file id tells folders apart within one volume, so
    // comparing across volumes needs both parts.
    EXPECT_FALSE(target->volume.empty());
    EXPECT_EQ(link->volume, target->volume);
    EXPECT_EQ(link->file, target->file);
    EXPECT_NE(other->file, target->file);
    EXPECT_TRUE(platform::IdentifyFolder(folder + L"Cible\\", false)->volume.empty());
    EXPECT_FALSE(platform::IdentifyFolder(folder + L"Absent\\", true));
}

// --- Links and files ---

// A folder with a plain file, a folder, a link to each, and a dangling link to a file.
struct LinkFixture {
    // Initialised before the constructor's body runs, so the names added there can build on it.
    std::wstring folder = contract::NewFolder();

    LinkFixture()
    {
        contract::AddFile(folder + L"Fichier", "contenu");
        contract::AddFolder(folder + L"Dossier");
        contract::AddFileLink(folder + L"LienFichier", folder + L"Fichier");
        contract::AddFolderLink(folder + L"LienDossier", folder + L"Dossier");
        // Parti exists just long enough for a link to be made to it. Once it is removed,
        // LienPendant leads nowhere while its own name is still taken.
        contract::AddFile(folder + L"Parti", "");
        contract::AddFileLink(folder + L"LienPendant", folder + L"Parti");
        contract::Remove(folder + L"Parti");
    }
};

TEST_F(ContractTest, LookingAtAPathGivesALinksOwnAttributes)
{
    const LinkFixture world;
    // A link to a folder counts as both directory and reparse point, a link to a file as reparse
    // point alone. A dangling link is reported missing, like a name that isn't there. For missing
    // rows the last two columns are fillers and aren't compared.
    const struct {
        const wchar_t* name;
        bool missing;
        bool directory;
        bool reparsePoint;
    } rows[] = {
        {L"Fichier", false, false, false},   {L"Dossier", false, true, false},     {L"LienFichier", false, false, true},
        {L"LienDossier", false, true, true}, {L"LienPendant", true, false, false}, {L"Absent", true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.name)));
        const auto entry = platform::LookAt(world.folder + row.name);
        // A missing name still yields an entry, with its missing flag set. An empty result is a
        // different answer and stops the row before the entry is read.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->missing, row.missing);
        if (!row.missing) {
            EXPECT_EQ(entry->attributes.IsDirectory(), row.directory);
            EXPECT_EQ(entry->attributes.IsReparsePoint(), row.reparsePoint);
        }
    }
}

// The framework's file test follows links. FileExists asks GetFileAttributesW, which Wine answers
// for the link's target but Windows for the link itself, so there a dangling link would pass.
TEST_F(ContractTest, FileTestFollowsLinks)
{
    const LinkFixture world;
    // A folder is no file, and neither is a link to one. Since a dangling link fails the test too,
    // CarriedString treats a document name held by one as a document that isn't there.
    const struct {
        const wchar_t* name;
        bool isFile;
    } rows[] = {
        {L"Fichier", true},      {L"Dossier", false},     {L"LienFichier", true},
        {L"LienDossier", false}, {L"LienPendant", false}, {L"Absent", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(platform::FileExists(world.folder + row.name), row.isFile)
            << testing::PrintToString(std::wstring(row.name));
    }
}

TEST_F(ContractTest, HoldingAFileNeverGoesThroughALink)
{
    const LinkFixture world;
    const auto held = platform::HeldFile::Hold(world.folder + L"Fichier");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Bytes(), "contenu");
    // These four are refused under Wine as well, so they are checked before the skip; only the
    // link to a plain file has to wait until after it.
    for (const wchar_t* name : {L"Dossier", L"LienDossier", L"LienPendant", L"Absent"}) {
        EXPECT_FALSE(platform::HeldFile::Hold(world.folder + name)) << testing::PrintToString(std::wstring(name));
    }
    // Callers look at the name first (LookAt), which tells a link under Wine too.
    WINE_DIFFERS_HERE("Wine opens what a link to a file leads to: it can't open the link itself");
    EXPECT_FALSE(platform::HeldFile::Hold(world.folder + L"LienFichier"));
}

TEST_F(ContractTest, DeletingNeverGoesThroughALink)
{
    const LinkFixture world;
    // The plain folder is in the list because a file delete must leave it alone too. After each
    // refusal the name must still be there, so a call that deletes and then reports failure is
    // caught.
    for (const wchar_t* name : {L"LienFichier", L"LienDossier", L"LienPendant", L"Dossier"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_FALSE(platform::DeleteFileNotThroughLink(world.folder + name));
        EXPECT_TRUE(contract::NameTaken(world.folder + name));
    }
    EXPECT_EQ(contract::Bytes(world.folder + L"Fichier"), "contenu");

    // Done last: the checks above need the target in place, and this success shows that the
    // refusals were due to the links and the folder.
    EXPECT_TRUE(platform::DeleteFileNotThroughLink(world.folder + L"Fichier"));
    EXPECT_FALSE(contract::NameTaken(world.folder + L"Fichier"));
}

// The copy of a file is made beside it under the first name that nothing holds, a link or a dangling
// link included, and goes unless committed.
TEST_F(ContractTest, AFileBesideTakesTheFirstFreeNameAndGoesUnlessCommitted)
{
    const LinkFixture world;
    const std::wstring file = world.folder + L"Fichier";
    // The first three candidates are taken in three ways: .new by a plain file, .new.2 by a link
    // to an existing file, .new.3 by a link whose target is then removed. The first free name is
    // therefore .new.4, and a test that followed links would stop at .new.3.
    contract::AddFile(file + L".new", "copie");
    contract::AddFileLink(file + L".new.2", world.folder + L"Fichier");
    contract::AddFile(world.folder + L"Ailleurs", "");
    contract::AddFileLink(file + L".new.3", world.folder + L"Ailleurs");
    contract::Remove(world.folder + L"Ailleurs");
    {
        // The block ends the copy's life without a commit, and its destructor is what removes
        // .new.4. The checks after the brace rely on that.
        platform::FileBeside copy(file);
        ASSERT_EQ(copy.Created(), platform::FileBeside::Creation::kCreated);
        EXPECT_EQ(copy.Name(), file + L".new.4");
        EXPECT_TRUE(copy.Write("nouveau"));
    }
    EXPECT_FALSE(contract::NameTaken(file + L".new.4"));
    EXPECT_EQ(contract::Bytes(file + L".new"), "copie");
    EXPECT_EQ(contract::Bytes(file), "contenu");

    // No copy can be made where the folder is missing, and the attempt must not create the folder
    // either.
    platform::FileBeside inNoFolder(world.folder + L"Absent\\Fichier");
    EXPECT_NE(inNoFolder.Created(), platform::FileBeside::Creation::kCreated);
    EXPECT_FALSE(contract::NameTaken(world.folder + L"Absent"));
}

TEST_F(ContractTest, ACommitToAFreeNameNeverReplaces)
{
    const LinkFixture world;
    // Names held by a file, a folder, a link and a dangling link are each refused, and only at the
    // commit: making the copy beside them and writing to it succeed.
    for (const wchar_t* name : {L"Fichier", L"Dossier", L"LienFichier", L"LienPendant"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        platform::FileBeside copy(world.folder + name);
        ASSERT_EQ(copy.Created(), platform::FileBeside::Creation::kCreated);
        EXPECT_TRUE(copy.Write("nouveau"));
        EXPECT_FALSE(copy.CommitToFreeName({}));
    }
    EXPECT_EQ(contract::Bytes(world.folder + L"Fichier"), "contenu");
    // Parti was the dangling link's target. If it existed now, the commit would have gone through
    // the link and created it.
    EXPECT_FALSE(contract::NameTaken(world.folder + L"Parti"));

    {
        // The same steps on a free name succeed, the attributes given are set on the result, and
        // no .new is left, since the copy has taken the final name.
        platform::FileBeside copy(world.folder + L"Libre");
        EXPECT_TRUE(copy.Write("nouveau"));
        EXPECT_TRUE(copy.CommitToFreeName({FileAttributes::kHidden}));
    }
    EXPECT_EQ(contract::Bytes(world.folder + L"Libre"), "nouveau");
    EXPECT_TRUE(contract::HasAttribute(world.folder + L"Libre", FileAttributes::kHidden));
    EXPECT_FALSE(contract::NameTaken(world.folder + L"Libre.new"));
}

TEST_F(ContractTest, ACommitReplacesTheFileInOneRenameWithTheAttributesGiven)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFile(folder + L"Réglages.ini", "ancien", {FileAttributes::kHidden});
    {
        // The contents are read only after the block, once the copy object is gone, so its
        // destructor must leave a committed file alone.
        platform::FileBeside copy(folder + L"Réglages.ini");
        EXPECT_TRUE(copy.Write("nouveau"));
        EXPECT_TRUE(copy.CommitReplacing({FileAttributes::kHidden}));
    }
    EXPECT_EQ(contract::Bytes(folder + L"Réglages.ini"), "nouveau");
    EXPECT_TRUE(contract::HasAttribute(folder + L"Réglages.ini", FileAttributes::kHidden));
    EXPECT_FALSE(contract::NameTaken(folder + L"Réglages.ini.new"));

    // A name that is gone is taken as well.
    {
        platform::FileBeside copy(folder + L"Absent.ini");
        EXPECT_TRUE(copy.Write("nouveau"));
        EXPECT_TRUE(copy.CommitReplacing({}));
    }
    EXPECT_EQ(contract::Bytes(folder + L"Absent.ini"), "nouveau");
}

// --- Letter case ---

TEST_F(ContractTest, NamesCompareThroughTheUppercaseTable)
{
    // TargetKey sorts and searches the names it holds with this comparison, so a wrong answer here
    // could let a value be overwritten. In the row with 'ı', a full case mapping would give 'I'
    // and 0, but the table leaves the letter as it is. 'ß' isn't expanded to SS either, and a name
    // that begins another comes before it.
    const struct {
        const wchar_t* left;
        const wchar_t* right;
        int sign;
    } rows[] = {
        {L"Fambrelune.ini", L"FAMBRELUNE.INI", 0},
        {L"Fambrélune", L"FAMBRÉLUNE", 0},
        {L"àçèñôü", L"ÀÇÈÑÔÜ", 0},
        {L"ÿœšž", L"ŸŒŠŽ", 0},
        {L"āčęłőšź", L"ĀČĘŁŐŠŹ", 0},
        {L"ωμέγα ύώ", L"ΩΜΈΓΑ ΎΏ", 0},
        {L"ı", L"I", 1},
        {L"жёлтый", L"ЖЁЛТЫЙ", 0},
        {L"a", L"B", -1},
        {L"_", L"a", 1},  // after uppercasing: '_' comes after 'A'
        {L"ß", L"SS", 1},
        {L"Fambrelune", L"Fambrelune2", -1},
    };
    for (const auto& row : rows) {
        const int result = platform::CompareNames(row.left, row.right);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1: a result of 5
        // gives 1 - 0 = 1, and one of -3 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), row.sign)
            << testing::PrintToString(std::wstring(row.left)) << " " << testing::PrintToString(std::wstring(row.right));
    }
}

TEST_F(ContractTest, PathsMatchWithoutRegardToLetterCase)
{
    const std::wstring folder = contract::NewFolder();
    contract::AddFile(folder + L"Réglages\\fambrélune.ini", "réglages");

    const auto held = platform::HeldFile::Hold(folder + L"RÉGLAGES\\FAMBRÉLUNE.INI");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Bytes(), "réglages");
    EXPECT_TRUE(platform::FileExists(folder + L"réglages\\Fambrélune.INI"));
    platform::FileBeside copy(folder + L"RÉGLAGES\\FAMBRÉLUNE.INI");
    // The name differs from the existing file's in letter case alone, so it isn't free and the
    // commit must refuse it.
    EXPECT_FALSE(copy.CommitToFreeName({}));
}

// --- Profiles ---

const std::string kUtf16Mark = "\xFF\xFE";

TEST_F(ContractTest, ProfileReadsTheFormsTheLauncherMeets)
{
    // In the byte strings \\xE9 is é in code page 1252. A hex escape takes in every hex digit that
    // follows, so one before a letter from a to f would need the string split in two. The row with
    // line feeds alone also puts the same key in an earlier section, which must not answer for the
    // one asked.
    const struct {
        const char* form;
        std::string bytes;
        const wchar_t* section;
        std::wstring expected;
    } rows[] = {
        {"ANSI", "[Fambrelune]\r\nExecutable=E:\\Fambr\xE9lune\\\r\n", L"Fambrelune", L"E:\\Fambrélune\\"},
        {"UTF-16 marked FF FE",
         kUtf16Mark + platform::ToUtf16LittleEndian(L"[Fambrelune]\r\nExecutable=E:\\Ωμέγα\\\r\n"), L"Fambrelune",
         L"E:\\Ωμέγα\\"},
        {"spaces around the name and value", "[Fambrelune]\r\n  Executable  =  E:\\A\\  \r\n", L"Fambrelune",
         L"E:\\A\\"},
        {"a section with spaces in its name", "[Mes r\xE9glages]\r\nExecutable=E:\\B\\\r\n", L"Mes réglages",
         L"E:\\B\\"},
        {"other letter case", "[FAMBRELUNE]\r\nEXECUTABLE=E:\\C\\\r\n", L"Fambrelune", L"E:\\C\\"},
        {"line feeds alone", "[Autre]\nExecutable=non\n[Fambrelune]\nExecutable=E:\\D\\\n", L"Fambrelune", L"E:\\D\\"},
        // Windows doesn't document spaces inside the brackets: the fake follows Wine, which leaves them out.
        {"spaces inside the brackets", "[ Fambrelune ]\r\nExecutable=E:\\F\\\r\n", L"Fambrelune", L"E:\\F\\"},
        {"a tab before the name", "[Fambrelune]\r\n\tExecutable=E:\\G\\\r\n", L"Fambrelune", L"E:\\G\\"},
        {"a value in double quotes", "[Fambrelune]\r\nExecutable=\"E:\\H\\\"\r\n", L"Fambrelune", L"E:\\H\\"},
        {"a value in single quotes", "[Fambrelune]\r\nExecutable='E:\\I\\'\r\n", L"Fambrelune", L"E:\\I\\"},
        {"no line end at the end", "[Fambrelune]\r\nExecutable=E:\\J\\", L"Fambrelune", L"E:\\J\\"},
        {"no such key", "[Fambrelune]\r\nAutre=E:\\E\\\r\n", L"Fambrelune", L"défaut"},
    };
    const std::wstring folder = contract::NewFolder();
    int number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        // Each row gets a file name of its own, Fambrelune1.ini, Fambrelune2.ini and so on, so no
        // answer can come from an earlier row's file.
        const std::wstring file = folder + L"Fambrelune" + std::to_wstring(++number) + L".ini";
        contract::AddFile(file, row.bytes);
        EXPECT_EQ(platform::ReadIniString(file, row.section, L"Executable", L"défaut"), row.expected);
    }
    // A missing file gives the default just as a missing key does, so a caller can't tell the two
    // apart by the result.
    EXPECT_EQ(platform::ReadIniString(folder + L"Absent.ini", L"Fambrelune", L"Executable", L"défaut"), L"défaut");
}

// Windows' profile functions honour only the UTF-16 mark: a file with a UTF-8 mark is read as ANSI
// text, the mark part of the first line, whose section is then never found.
TEST_F(ContractTest, ProfileReadsAUtf8MarkedFileAsAnsiText)
{
    WINE_DIFFERS_HERE("Wine honours the UTF-8 mark and finds the section");
    const std::wstring file = contract::NewFolder() + L"Fambrelune.ini";
    contract::AddFile(file, "\xEF\xBB\xBF[Fambrelune]\r\nExecutable=E:\\Fambr\xC3\xA9lune\\\r\n[Autre]\r\nA=1\r\n");

    // The default, aucun, comes back because the first header isn't recognised. The second
    // section, which has a line to itself, is still found, so the rest of the file is read as
    // usual.
    EXPECT_EQ(platform::ReadIniString(file, L"Fambrelune", L"Executable", L"aucun"), L"aucun");
    EXPECT_EQ(platform::ReadIniString(file, L"Autre", L"A", L""), L"1");
}

// Written through the profile functions, then flushed as the launcher does.
std::string WrittenProfile(const std::wstring& file, const std::wstring& value)
{
    // A fatal ASSERT can stand only in a function that returns nothing. This one returns the
    // bytes, so a failed write is recorded and the row goes on.
    EXPECT_TRUE(platform::WriteIniString(file, L"Fambrelune", L"Executable", value));
    // Windows may keep profile writes in memory for a while. The bytes are read from the file
    // itself, so the flush has to come first.
    platform::FlushIniFile(file);
    return contract::Bytes(file);
}

TEST_F(ContractTest, ProfileWritesANewFileInTheAnsiCodePage)
{
    const std::wstring folder = contract::NewFolder();
    EXPECT_EQ(WrittenProfile(folder + L"Nouveau.ini", L"E:\\Fambrélune\\"),
              "[Fambrelune]\r\nExecutable=E:\\Fambr\xE9lune\\\r\n");
    // A character the code page lacks is lost.
    EXPECT_EQ(platform::ReadIniString(folder + L"Nouveau.ini", L"Fambrelune", L"Executable", L""), L"E:\\Fambrélune\\");
    WrittenProfile(folder + L"Nouveau.ini", L"E:\\中\\");
    // The row pins only that the character doesn't survive, not what takes its place.
    EXPECT_NE(platform::ReadIniString(folder + L"Nouveau.ini", L"Fambrelune", L"Executable", L""), L"E:\\中\\");
}

TEST_F(ContractTest, ProfileWritesInPlaceKeepingTheOtherEntries)
{
    const std::wstring file = contract::NewFolder() + L"Fambrelune.ini";
    // The entry to change stands between another entry and another section, and its new value is
    // one character longer. Comparing all the bytes shows that what follows was moved along and
    // not overwritten.
    contract::AddFile(file, "[Fambrelune]\r\nAutre=1\r\nExecutable=E:\\Ancien\\\r\n[Suite]\r\nCle=2\r\n");

    EXPECT_EQ(WrittenProfile(file, L"E:\\Nouveau\\"),
              "[Fambrelune]\r\nAutre=1\r\nExecutable=E:\\Nouveau\\\r\n[Suite]\r\nCle=2\r\n");
}

TEST_F(ContractTest, ProfileKeepsAUtf16FileInUtf16)
{
    const std::wstring file = contract::NewFolder() + L"Fambrelune.ini";
    // The key isn't there yet, so it is added at the end of its section. The value is Greek, which
    // code page 1252 can't hold: it survives only if the file stays in UTF-16.
    contract::AddFile(file, kUtf16Mark + platform::ToUtf16LittleEndian(L"[Fambrelune]\r\nAutre=1\r\n"));

    EXPECT_EQ(WrittenProfile(file, L"E:\\Ωμέγα\\"),
              kUtf16Mark + platform::ToUtf16LittleEndian(L"[Fambrelune]\r\nAutre=1\r\nExecutable=E:\\Ωμέγα\\\r\n"));
}

// --- Code page ---

// Code page 1252, the Western European systems' and Wine's here.
TEST_F(ContractTest, AnsiCodePageHoldsWesternLettersOnly)
{
    EXPECT_TRUE(platform::FitsAnsiCodePage(L"E:\\Fambrélune àçèñôü\\Cœur 5 €\\"));
    EXPECT_FALSE(platform::FitsAnsiCodePage(L"E:\\Ωμέγα\\"));
    EXPECT_FALSE(platform::FitsAnsiCodePage(L"E:\\Āb\\"));  // which a look-alike would make "A"
    EXPECT_EQ(platform::ToAnsiCodePage(L"Fambrélune, Cœur 5 €"), "Fambr\xE9lune, C\x9Cur 5 \x80");
    // Converting doesn't fail on a character outside the code page but puts a question mark, so a
    // caller that must not lose text asks FitsAnsiCodePage first. ExcludedNames::Contain compares
    // converted texts and so sees such characters in this form.
    EXPECT_EQ(platform::ToAnsiCodePage(L"中"), "?");
    EXPECT_EQ(platform::FromAnsiCodePage("Fambr\xE9lune, C\x9Cur 5 \x80"), L"Fambrélune, Cœur 5 €");
}

// --- Registry ---

TEST_F(ContractTest, KeyOpensWhenPresentAndIsCreatedOnlyWhenAsked)
{
    const std::wstring key = contract::NewKey() + L"\\Clé";
    EXPECT_FALSE(OpenKey(key, platform::IfMissing::Fail, platform::LinkAtEnd::Follow).IsOpen());

    const platform::RegistryKey created = OpenKey(key, platform::IfMissing::Create, platform::LinkAtEnd::Follow);
    EXPECT_TRUE(created.IsOpen());
    EXPECT_TRUE(created.WasCreated());

    // Asking for creation on a key that exists must open it and say it wasn't created. TargetKey
    // skips listing the names held by a key it believes this run created, so a wrong answer here
    // would let existing values be overwritten.
    for (const auto ifMissing : {platform::IfMissing::Fail, platform::IfMissing::Create}) {
        const platform::RegistryKey opened = OpenKey(key, ifMissing, platform::LinkAtEnd::Follow);
        EXPECT_TRUE(opened.IsOpen());
        EXPECT_FALSE(opened.WasCreated());
        EXPECT_FALSE(opened.IsLink());
    }
}

TEST_F(ContractTest, KeyNamesAndValueNamesMatchWithoutRegardToLetterCase)
{
    const std::wstring key = contract::NewKey();
    contract::SetValue(key + L"\\Clé", RegistryValue::String(L"Nom", L"ancien"));

    const platform::RegistryKey opened =
        OpenKey(key + L"\\CLÉ", platform::IfMissing::Fail, platform::LinkAtEnd::Follow);
    ASSERT_TRUE(opened.IsOpen());
    // Writing NOM must replace the data of Nom. A second value beside it would make the count
    // below two.
    ASSERT_TRUE(opened.Write(RegistryValue::String(L"NOM", L"nouveau")));
    const std::vector<RegistryValue> values = opened.Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Text(), L"nouveau");
}

TEST_F(ContractTest, KeyOpenedForReadingRefusesWrites)
{
    const std::wstring key = contract::NewKey();
    contract::AddKey(key);

    const platform::RegistryKey reading =
        OpenKey(key, platform::IfMissing::Fail, platform::LinkAtEnd::Follow, platform::RegistryAccess::KeyRead);
    ASSERT_TRUE(reading.IsOpen());
    // A refused write is reported by the return value and not thrown; TargetKey::Write is what
    // turns it into an exception.
    EXPECT_FALSE(reading.Write(RegistryValue::Dword(L"Taille", 12)));
    EXPECT_TRUE(ValueNames(key).empty());
}

// A link to Cible, which holds a value and a subkey.
struct RegistryLinkFixture {
    // Must stay declared before link, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    std::wstring key = contract::NewKey();
    std::wstring link = key + L"\\Lien";

    RegistryLinkFixture()
    {
        contract::SetValue(key + L"\\Cible", RegistryValue::String(L"Valeur", L"cible"));
        contract::SetValue(key + L"\\Cible\\Sous", RegistryValue::String(L"Profonde", L"sous"));
        contract::AddRegistryLink(link, key + L"\\Cible");
    }
};

TEST_F(ContractTest, LinkAtTheEndIsOpenedAsItselfOrFollowed)
{
    const RegistryLinkFixture world;

    const platform::RegistryKey itself =
        OpenKey(world.link, platform::IfMissing::Fail, platform::LinkAtEnd::OpenAsItself);
    ASSERT_TRUE(itself.IsOpen());
    EXPECT_TRUE(itself.IsLink());
    EXPECT_TRUE(itself.SubkeyNames().empty());
    const std::vector<std::wstring> names = itself.ValueNames();
    // The listing isn't required to be empty, because a link key can hold a value of its own that
    // says where it leads. What must not appear is the target's value.
    EXPECT_EQ(std::count(names.begin(), names.end(), L"Valeur"), 0);

    const platform::RegistryKey followed = OpenKey(world.link, platform::IfMissing::Fail, platform::LinkAtEnd::Follow);
    ASSERT_TRUE(followed.IsOpen());
    // Once followed, the open key is the target, so nothing about it tells that a link was passed.
    // Code that must keep clear of links has to open with OpenAsItself.
    EXPECT_FALSE(followed.IsLink());
    EXPECT_EQ(followed.ValueNames(), std::vector<std::wstring>{L"Valeur"});
    EXPECT_EQ(followed.SubkeyNames(), std::vector<std::wstring>{L"Sous"});
}

// OpenAsItself bears on the last key of the path only. This is why TargetKey::Reach opens the keys
// on the way one at a time, and takes a path in one call only below a key this run created.
TEST_F(ContractTest, LinkBeforeTheEndIsAlwaysFollowed)
{
    const RegistryLinkFixture world;
    const platform::RegistryKey below =
        OpenKey(world.link + L"\\Sous", platform::IfMissing::Fail, platform::LinkAtEnd::OpenAsItself);
    ASSERT_TRUE(below.IsOpen());
    EXPECT_FALSE(below.IsLink());
    EXPECT_EQ(below.ValueNames(), std::vector<std::wstring>{L"Profonde"});
}

// Windows may follow a link at the end in a create call (REG_OPTION_OPEN_LINK is documented for opens
// only), and the fake's create call does; the key is opened as itself first, so no create call meets it.
TEST_F(ContractTest, LinkAtTheEndIsNotFollowedWhenCreatingEither)
{
    const RegistryLinkFixture world;
    const platform::RegistryKey itself =
        OpenKey(world.link, platform::IfMissing::Create, platform::LinkAtEnd::OpenAsItself);
    ASSERT_TRUE(itself.IsOpen());
    // TargetKey::OpenBelow opens existing keys this way, with creation allowed, and relies on this
    // answer to mark the key as a link and write nothing there.
    EXPECT_TRUE(itself.IsLink());
    EXPECT_FALSE(itself.WasCreated());
}

TEST_F(ContractTest, ValueListingGivesEachValueWithItsKindAndData)
{
    const std::wstring key = contract::NewKey();
    // Besides the usual kinds, this holds the key's unnamed default value, a binary value with no
    // bytes and a DWORD of two bytes. The short one must come back as two bytes, neither padded to
    // four nor dropped.
    const std::vector<RegistryValue> stored{
        RegistryValue::String(L"", L"par défaut"),
        RegistryValue::String(L"Texte", L"Fambrélune"),
        RegistryValue::ExpandString(L"Chemin", L"%APPDATA%\\Fambrelune"),
        RegistryValue::Dword(L"Taille", 12),
        {L"Octets", RegistryValue::kBinary, {std::byte{1}, std::byte{2}, std::byte{3}}},
        {L"Vide", RegistryValue::kBinary, {}},
        {L"Court", RegistryValue::kDword, {std::byte{7}, std::byte{0}}},
        {L"Grand", RegistryValue::kQword, std::vector<std::byte>(8, std::byte{9})},
    };
    for (const RegistryValue& value : stored) {
        contract::SetValue(key, value);
    }

    std::vector<RegistryValue> listed = OpenKey(key, platform::IfMissing::Fail, platform::LinkAtEnd::Follow).Values();
    // Equal sizes, with every stored name found below, leave no room for an extra or a doubled
    // value.
    ASSERT_EQ(listed.size(), stored.size());
    for (const RegistryValue& value : stored) {
        SCOPED_TRACE(testing::PrintToString(value.name));
        // Values are looked up by name because the order of a listing differs between the systems.
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const RegistryValue& candidate) { return candidate.name == value.name; });
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(found->type, value.type);
        EXPECT_EQ(found->bytes, value.bytes);
    }
}

TEST_F(ContractTest, ValuesAreListedInTheOrderTheyWereMade)
{
    const std::wstring key = contract::NewKey();
    // The names are made in an order that is neither sorted nor reversed, so the creation order
    // can't be mistaken for either.
    for (const wchar_t* name : {L"Zèbre", L"abeille", L"Mouche"}) {
        contract::SetValue(key, RegistryValue::Dword(name, 1));
    }
    WINE_DIFFERS_HERE("Wine lists values sorted by name");
    EXPECT_EQ(ValueNames(key), (std::vector<std::wstring>{L"Zèbre", L"abeille", L"Mouche"}));
}

TEST_F(ContractTest, SubkeysAreListedSortedByName)
{
    const std::wstring key = contract::NewKey();
    for (const wchar_t* name : {L"Zèbre", L"abeille", L"Mouche"}) {
        contract::AddKey(key + L"\\" + name);
    }
    // The order ignores letter case. Compared by bare character codes, capitals would come first
    // and the list would read Mouche, Zèbre, abeille.
    EXPECT_EQ(OpenKey(key, platform::IfMissing::Fail, platform::LinkAtEnd::Follow).SubkeyNames(),
              (std::vector<std::wstring>{L"abeille", L"Mouche", L"Zèbre"}));
}

}  // namespace
