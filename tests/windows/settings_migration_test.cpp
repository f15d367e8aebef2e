// ReprisePrefs.exe for real: an earlier edition's tree seeded in the current user's registry, the
// 2022 tree read back and compared with the tree written out by hand, real document files, and
// the error box read from its window.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "platform/whole_files.h"
#include "tests/registry_value_text.h"
#include "tests/windows/files.h"
#include "tests/windows/owned.h"
#include "tests/windows/program_run.h"
#include "tests/windows/user_registry.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

namespace windows_tests {
namespace {

// Keys below HKEY_CURRENT_USER. The two edition paths end in a backslash so that a subkey name can
// be appended directly. The other two don't, so a subkey appended to them has to bring its own.
const std::wstring kProduct = L"Software\\ORVE";
const std::wstring k2021 = L"Software\\ORVE\\Fambrelune2021\\";
const std::wstring k2022 = L"Software\\ORVE\\Fambrelune2022\\";
const std::wstring kElsewhere = L"Software\\Autre";

using platform::RegistryValue;
using tests::Utf16Bytes;
using Tree = std::vector<std::wstring>;

// The view built from a literal ends at its first NUL, so the callers here pass only bytes other
// than zero. Data with zeros in it needs another way, as with Utf16Bytes.
std::vector<std::byte> Bytes(std::string_view bytes)
{
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    return {first, first + bytes.size()};
}

// What a copy keeps of its source besides the content: the attributes and the time of the last
// change.
std::pair<DWORD, std::uint64_t> AttributesAndLastChange(const std::wstring& path)
{
    // Zeroed first, so that a failed read gives {0, 0} rather than leftovers. Two failed reads
    // would then compare equal, which is why the call itself is checked too.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) << Utf8(path);
    // The high half is widened to 64 bits before the shift, since shifting a 32-bit DWORD by 32 is
    // undefined. Halves 0x01D6DFD1 and 0x0C358000 give 0x01D6DFD10C358000.
    return {data.dwFileAttributes,
            std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime};
}

// Has to return void, as ASSERT_TRUE leaves the function with a plain return.
// FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs, and the null pointers leave the
// creation and last access times as they are.
void SetLastChange(const std::wstring& path, const FILETIME& time)
{
    const UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.IsValid()) << Utf8(path);
    EXPECT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

// Gives the file attributes and a time that a freshly written one wouldn't have. Without them, a
// copy that lost both could still look the same as its source.
void MakeReadOnlyAndOld(const std::wstring& path)
{
    // FILETIME holds its low half first, so the first number here is the low one.
    const FILETIME newYear2021{0x0C358000, 0x01D6DFD1};
    SetLastChange(path, newYear2021);
    EXPECT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

// From now on, every file created in the folder is read-only to its Unix owner, which Wine shows as
// the read-only attribute: the folder's default ACL gives r-x.
void MakeNewFilesReadOnly(const std::wstring& folder)
{
    // The sign goes in a work folder of its own: the folder under test gets no extra file, and the
    // new ACL doesn't apply to the sign.
    const std::wstring done = NewWorkFolder(L"acl") + L"\\done";
    // With sh -c, the first argument after the script is $0 and the next is $1: the folder, then
    // the sign. The quotes keep a name with spaces whole, and && makes the sign only once setfacl
    // has succeeded. A default ACL acts on files created later, not on those already there.
    const std::string script = "/usr/bin/setfacl -d -m u::rx,g::rx,o::rx \"$0\" && : >\"$1\"";
    StartUnixProgram(L"Z:\\bin\\sh", "sh -c " + UnixArgument(script) + " " + UnixArgument(UnixPath(folder)) + " " +
                                         UnixArgument(UnixPath(done)));
    // Wine doesn't follow a Unix program to its end: wait for its sign.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Looks every 20 ms for at most ten seconds. The loop ends the same way on success and on
    // timeout, so the assertion after it has to tell them apart.
    while (!Exists(done) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A failure here returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(Exists(done)) << "setfacl on " << Utf8(folder);
}

// Works in the real registry of the current user, so each test must start and end without the two
// trees it may seed. The tests share these keys and can't run side by side under one user.
class SettingsMigrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the test as well as after it, because a run that was killed never got to
        // TearDown and may have left keys or links behind.
        registry::DeleteTree(kProduct);
        registry::DeleteTree(kElsewhere);
    }
    void TearDown() override
    {
        // Reached after a failed ASSERT too, since that only returns from the test body.
        registry::DeleteTree(kProduct);
        registry::DeleteTree(kElsewhere);
    }

    // The usual run, for tests that expect no complaint. The exit code isn't enough by itself:
    // ARefusedWriteShowsTheErrorBoxAndKeepsEarlierValues gets 0 along with an error box, so the
    // boxes are checked separately.
    static void RunMigrationWithoutError()
    {
        const ProgramRun run = RunProgram(ProgramsFolder() + L"\\ReprisePrefs.exe");
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        ExpectNoErrorBox(run);
    }
};

// Seeds one example for each rule, then compares the complete 2022 tree, so that a key or value
// too many fails as surely as one missing.
TEST_F(SettingsMigrationTest, CarriesTheNewestEarlierEditionByItsRules)
{
    using namespace registry;
    // A value directly in the edition's key; the expected tree has nothing under "[]", so it stays
    // behind.
    SetValue(k2021, RegistryValue::String(L"Installation", L"C:\\Programmes\\Fambrelune 2021"));
    SetValue(k2021 + L"Options", RegistryValue::String(L"", L"défaut"));
    SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    // Left out of the expected tree, while the lower-case spelling seeded below Couleurs is
    // carried.
    SetValue(k2021 + L"Options", RegistryValue::String(L"Premier Lancement", L"non"));
    SetValue(k2021 + L"Options\\Couleurs", RegistryValue::String(L"premier lancement", L"en minuscules"));
    SetValue(k2021 + L"Options", RegistryValue::Dword(L"IntervalVerifMAJ", 7));
    // The top bit is set, so a signed reading would give -100. The tree shows it unsigned:
    // 4294967296 - 100 = 4294967196.
    SetValue(k2021 + L"Options", RegistryValue::Dword(L"Zoom", 0xFFFFFF9C));
    SetValue(k2021 + L"Options", RegistryValue::String(L"MajorUpdate", L"seul"));
    // Differs from the value before it only by its eight tabs. That one is carried and this one
    // isn't, so the names must be compared whole, without trimming.
    SetValue(k2021 + L"Options", RegistryValue::String(L"MajorUpdate\t\t\t\t\t\t\t\t", L"suivi de huit tabulations"));
    SetValue(k2021 + L"Options", RegistryValue::ExpandString(L"Gabarits", L"%APPDATA%\\Fambrelune\\Gabarits"));
    // This value and the two after it have types that aren't carried: binary, multiple strings and
    // 64-bit number.
    SetValue(k2021 + L"Options", {L"Fenetre", REG_BINARY, Bytes("\x01\x02\x03")});
    // The length of 5 is given because the text holds NULs: a, NUL, b, NUL, NUL. Without it the
    // string would end after the a.
    SetValue(k2021 + L"Options", {L"Recents", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0b\0\0", 5))});
    SetValue(k2021 + L"Options", {L"Compteur", REG_QWORD, std::vector<std::byte>(8, std::byte{1})});
    SetValue(k2021 + L"Options\\Couleurs", RegistryValue::Dword(L"Fond", 3));
    // Neither this value nor its keys are expected in the new tree: the whole branch is left out.
    SetValue(k2021 + L"VersionGénérale\\Detail", RegistryValue::String(L"Couleur", L"rouge"));
    // The binary value stays behind but its two keys are still made, unlike the branches of the
    // next two seeds, which leave no key at all.
    SetValue(k2021 + L"Binaire\\Seul", {L"Bloc", REG_BINARY, Bytes("\x01")});
    // Keys without a single value in them aren't recreated.
    CreateKey(k2021 + L"Vide\\Encore");
    // The only value here is an excluded one, and the expected tree has no key for it either.
    SetValue(k2021 + L"SeulementExclus", RegistryValue::String(L"DateLastVerifMAJ", L"2021-12-01"));
    // Registry names ignore case, so this is the same value as Langue in the 2021 tree. What the
    // new edition already has wins, with its data and its spelling.
    SetValue(k2022 + L"Options", RegistryValue::String(L"LANGUE", L"en"));
    // An older edition beside 2021. Nothing of it may appear, since editions aren't merged: only
    // the newest is read.
    SetValue(L"Software\\ORVE\\Fambrelune2019\\Options", RegistryValue::String(L"De2019", L"oui"));

    RunMigrationWithoutError();

    // Keys and values come sorted by name, so the order of seeding above doesn't matter.
    EXPECT_EQ(registry::Tree(k2022), (Tree{
                                         L"[]",
                                         L"[Binaire]",
                                         L"[Binaire\\Seul]",
                                         L"[Options]",
                                         L" = sz:défaut",
                                         L"Gabarits = expand:%APPDATA%\\Fambrelune\\Gabarits",
                                         L"LANGUE = sz:en",
                                         L"MajorUpdate = sz:seul",
                                         L"Zoom = dword:4294967196",
                                         L"[Options\\Couleurs]",
                                         L"Fond = dword:3",
                                         L"premier lancement = sz:en minuscules",
                                     }));
}

// Each value under Fichiers meets a different state of the disk. A carried path has the year
// changed in the folder and in the file name alike: Mes descriptifs 2021\notes2021.txt becomes Mes
// descriptifs 2022\notes2022.txt.
TEST_F(SettingsMigrationTest, MovesDocumentPathsToTheNewEditionsFolder)
{
    const std::wstring documents = NewWorkFolder(L"documents") + L"\\";
    const std::wstring old = documents + L"Mes descriptifs 2021\\";
    const std::wstring current = documents + L"Mes descriptifs 2022\\";
    WriteBytes(old + L"notes2021.txt", "notes");
    MakeReadOnlyAndOld(old + L"notes2021.txt");
    WriteBytes(old + L"plan.txt", "nouveau plan");
    // The same name in both folders with different contents, to show which one survives: the file
    // already there, and the value is pointed at it.
    WriteBytes(current + L"plan.txt", "plan déjà là");
    CreateFolders(old + L"Dossier");
    CreateFolders(current + L"Dossier");
    const std::wstring noFolder = NewWorkFolder(L"sans-dossier") + L"\\";
    // This folder has no 2022 neighbour, so the document can't be moved: the value is dropped and
    // the folder isn't made for it.
    WriteBytes(noFolder + L"Mes descriptifs 2021\\seul.txt", "seul");
    using namespace registry;
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Copie", old + L"notes2021.txt"));
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Absent", old + L"perdu.txt"));
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"DejaLa", old + L"plan.txt"));
    // The path exists in both folders but names a directory, not a document, so the value isn't
    // carried.
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"UnDossier", old + L"Dossier"));
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"SansDossier", noFolder + L"Mes descriptifs 2021\\seul.txt"));
    // An expandable string is carried as it stands, still with its 2021 path, even though the same
    // text in a plain string is moved.
    SetValue(k2021 + L"Fichiers", RegistryValue::ExpandString(L"Etendu", old + L"notes2021.txt"));
    // Relative to no folder the run can tell: neither copied nor carried.
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Relatif", L"Mes descriptifs 2021\\notes2021.txt"));

    RunMigrationWithoutError();

    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"), (Tree{
                                                       L"[]",
                                                       L"Copie = sz:" + current + L"notes2022.txt",
                                                       L"DejaLa = sz:" + current + L"plan.txt",
                                                       L"Etendu = expand:" + old + L"notes2021.txt",
                                                   }));
    EXPECT_EQ(ReadBytes(current + L"notes2022.txt"), "notes");
    EXPECT_EQ(AttributesAndLastChange(current + L"notes2022.txt"), AttributesAndLastChange(old + L"notes2021.txt"));
    // The equality before this would hold as well if both files had lost the attribute; this makes
    // sure the copy really is read-only.
    EXPECT_TRUE(AttributesAndLastChange(current + L"notes2022.txt").first & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReadBytes(current + L"plan.txt"), "plan déjà là");
    // The documents are copied, not moved: the earlier edition must still find its own.
    EXPECT_EQ(ReadBytes(old + L"notes2021.txt"), "notes");
    EXPECT_FALSE(Exists(noFolder + L"Mes descriptifs 2022"));
}

// The system takes / as a separator in a drive's path and a share's alike.
TEST_F(SettingsMigrationTest, CarriesDocumentPathsWrittenWithForwardSlashes)
{
    const std::wstring documents = NewWorkFolder(L"obliques");
    WriteBytes(documents + L"\\Mes descriptifs 2021\\e.txt", "sur le disque");
    CreateFolders(documents + L"\\Mes descriptifs 2022");
    const std::wstring share = NewWorkFolder(L"partage-obliques");
    WriteBytes(share + L"\\Mes descriptifs 2021\\p.txt", "sur le partage");
    CreateFolders(share + L"\\Mes descriptifs 2022");
    // Wine looks up \\srvdoc\docs under dosdevices/unc in its prefix, so a symbolic link there
    // serves as a share without any server. With -sfn a link left by an earlier run is replaced,
    // not entered.
    ASSERT_TRUE(RunUnixScript(
        "mkdir -p \"$WINEPREFIX/dosdevices/unc/srvdoc\" && ln -sfn \"$1\" \"$WINEPREFIX/dosdevices/unc/srvdoc/docs\"",
        {share}));
    std::wstring onDrive = documents + L"/Mes descriptifs 2021/e.txt";
    // Turns every separator of the path, including those in the work folder's own part, so that no
    // backslash is left.
    std::replace(onDrive.begin(), onDrive.end(), L'\\', L'/');
    const std::wstring onShare = L"//srvdoc/docs/Mes descriptifs 2021/p.txt";
    registry::SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Disque", onDrive));
    registry::SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Partage", onShare));

    RunMigrationWithoutError();
    // Removed as soon as the run is over, before the checks; the copies are read through the
    // folder itself, not the share.
    EXPECT_TRUE(RunUnixScript("rm -f \"$WINEPREFIX/dosdevices/unc/srvdoc/docs\"", {}));

    // The slashes stay as they were written; only the year differs in the carried paths.
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"),
              (Tree{
                  L"[]",
                  L"Disque = sz:" + platform::ReplaceStr(onDrive, L"2021", L"2022"),
                  L"Partage = sz://srvdoc/docs/Mes descriptifs 2022/p.txt",
              }));
    EXPECT_EQ(ReadBytes(documents + L"\\Mes descriptifs 2022\\e.txt"), "sur le disque");
    EXPECT_EQ(ReadBytes(share + L"\\Mes descriptifs 2022\\p.txt"), "sur le partage");
}

// Three runs over one tree: the first finds no 2022 folder, the second finds a setting changed
// since, and the third finds the folder made.
TEST_F(SettingsMigrationTest, ASecondRunAddsOnlyDocumentsThatCanNowBeFound)
{
    const std::wstring documents = NewWorkFolder(L"documents") + L"\\";
    WriteBytes(documents + L"Mes descriptifs 2021\\a.txt", "a");
    registry::SetValue(k2021 + L"Fichiers", RegistryValue::String(L"A", documents + L"Mes descriptifs 2021\\a.txt"));
    registry::SetValue(k2021 + L"Options", RegistryValue::Dword(L"Zoom", 120));

    RunMigrationWithoutError();
    const Tree afterFirstRun = registry::Tree(k2022);
    // Fichiers is created although its only value is held back. The missing value is what lets a
    // later run try again.
    EXPECT_EQ(afterFirstRun, (Tree{L"[]", L"[Fichiers]", L"[Options]", L"Zoom = dword:120"}));
    // Stands for a change made in the new edition. The next run must leave 90 rather than bring
    // back 120.
    registry::SetValue(k2022 + L"Options", RegistryValue::Dword(L"Zoom", 90));
    RunMigrationWithoutError();
    EXPECT_EQ(registry::Tree(k2022), (Tree{L"[]", L"[Fichiers]", L"[Options]", L"Zoom = dword:90"}));

    CreateFolders(documents + L"Mes descriptifs 2022");
    RunMigrationWithoutError();
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"),
              (Tree{L"[]", L"A = sz:" + documents + L"Mes descriptifs 2022\\a.txt"}));
}

// The links cover a loop to the edition's own key, a loop from deeper down, a way out to a
// neighbour, a way up to an ancestor and a missing target. Following the loops would go on without
// end.
TEST_F(SettingsMigrationTest, LeavesRegistryLinksUnfollowed)
{
    using namespace registry;
    SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    SetValue(k2021 + L"Options\\Couleurs", RegistryValue::Dword(L"Fond", 3));
    SetValue(L"Software\\ORVE\\Ailleurs", RegistryValue::String(L"Secret", L"jamais lu"));
    CreateLink(k2021 + L"Boucle", k2021);
    CreateLink(k2021 + L"Options\\Couleurs\\Retour", k2021 + L"Options");
    CreateLink(k2021 + L"Options\\Dehors", L"Software\\ORVE\\Ailleurs");
    CreateLink(k2021 + L"Options\\Ancetre", L"Software\\ORVE");
    CreateLink(k2021 + L"Options\\Nulle", L"Software\\ORVE\\Rien");
    // Real keys holding what a link holds are keys all the same.
    const std::vector<std::byte> linkData = Utf16Bytes(L"\\REGISTRY\\USER\\Ailleurs");
    // An ordinary key with a value named and typed like a link's. The key is carried but the
    // REG_LINK value isn't, so this one arrives empty and the next keeps only its text.
    SetValue(k2021 + L"Sosie", {L"SymbolicLinkValue", REG_LINK, linkData});
    SetValue(k2021 + L"SosieGarni", {L"SymbolicLinkValue", REG_LINK, linkData});
    SetValue(k2021 + L"SosieGarni", RegistryValue::String(L"Texte", L"gardé"));
    const Tree before = registry::Tree(k2021);

    RunMigrationWithoutError();

    EXPECT_EQ(registry::Tree(k2022), (Tree{
                                         L"[]",
                                         L"[Options]",
                                         L"Langue = sz:fr",
                                         L"[Options\\Couleurs]",
                                         L"Fond = dword:3",
                                         L"[Sosie]",
                                         L"[SosieGarni]",
                                         L"Texte = sz:gardé",
                                     }));
    // Tree shows a link as itself, so this also proves that the links in the source are still
    // links.
    EXPECT_EQ(registry::Tree(k2021), before);
}

TEST_F(SettingsMigrationTest, ACopyCutShortLeavesNoFileAndALaterRunCarriesTheDocument)
{
    const std::wstring documents = NewWorkFolder(L"documents") + L"\\";
    const std::wstring old = documents + L"Mes descriptifs 2021\\";
    const std::wstring current = documents + L"Mes descriptifs 2022\\";
    // Many times the copy's chunk, and past the limit below: the copy fails part-way.
    std::string plan;
    // Runs until the text reaches 1 << 20 = 1,048,576 bytes. The numbered blocks make every
    // stretch different, so a chunk lost, repeated or misplaced would show in the comparison.
    for (int block = 0; plan.size() < 1 << 20; ++block) {
        plan += "bloc " + std::to_string(block) + ";";
    }
    WriteBytes(old + L"plan.pdf", plan);
    WriteBytes(old + L"notes.txt", "notes");
    // Too large for the limit as well, but its destination is taken, so the file there must stay
    // untouched.
    WriteBytes(old + L"deja.pdf", plan);
    WriteBytes(current + L"deja.pdf", "déjà là");
    using namespace registry;
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Plan", old + L"plan.pdf"));
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Notes", old + L"notes.txt"));
    SetValue(k2021 + L"Fichiers", RegistryValue::String(L"DejaLa", old + L"deja.pdf"));

    // 262,144 bytes at most for each file: the plan of a megabyte can't be finished, while the few
    // bytes of notes.txt can.
    const ProgramRun cutShort = RunProgramWithFileSizeLimit(ProgramsFolder() + L"\\ReprisePrefs.exe", 256 * 1024);

    // This way of running doesn't read error boxes, and a box would leave the run waiting until it
    // timed out. Ending in time therefore means that none was shown.
    EXPECT_FALSE(cutShort.timedOut);
    EXPECT_EQ(cutShort.exitCode, 0u);
    EXPECT_FALSE(Exists(current + L"plan.pdf"));
    EXPECT_EQ(ReadBytes(current + L"deja.pdf"), "déjà là");
    // Plan is missing because its copy failed, yet the other two are carried in the same run. A
    // value may only name a document that is there.
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"), (Tree{
                                                       L"[]",
                                                       L"DejaLa = sz:" + current + L"deja.pdf",
                                                       L"Notes = sz:" + current + L"notes.txt",
                                                   }));

    // The same state without the limit: Plan has no value yet, so its document is tried again.
    RunMigrationWithoutError();

    // Compared whole, not shown: a megabyte apiece.
    EXPECT_TRUE(ReadBytes(current + L"plan.pdf") == plan);
    EXPECT_EQ(ReadBytes(current + L"deja.pdf"), "déjà là");
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"), (Tree{
                                                       L"[]",
                                                       L"DejaLa = sz:" + current + L"deja.pdf",
                                                       L"Notes = sz:" + current + L"notes.txt",
                                                       L"Plan = sz:" + current + L"plan.pdf",
                                                   }));
}

TEST_F(SettingsMigrationTest, ACopyIntoAFolderThatMakesFilesReadOnlyLeavesNoEmptyDocument)
{
    // Wine refuses to delete a read-only file on close; the copy's new file starts read-only here.
    const std::wstring documents = NewWorkFolder(L"documents") + L"\\";
    const std::wstring old = documents + L"Mes descriptifs 2021\\";
    const std::wstring current = documents + L"Mes descriptifs 2022\\";
    std::string plan;
    // At least 102,400 bytes, well past the limit of 16,384 set for the first run.
    for (int block = 0; plan.size() < 100 * 1024; ++block) {
        plan += "bloc " + std::to_string(block) + ";";
    }
    WriteBytes(old + L"plan 2021.pdf", plan);
    CreateFolders(current);
    // Comes after the folder is made and before any run, since the default ACL only reaches files
    // created from then on.
    MakeNewFilesReadOnly(current);
    registry::SetValue(k2021 + L"Fichiers", RegistryValue::String(L"Plan", old + L"plan 2021.pdf"));
    const Tree carried{L"[]", L"Plan = sz:" + current + L"plan 2022.pdf"};

    // Cut short: nothing is left, and the value waits.
    const ProgramRun cutShort = RunProgramWithFileSizeLimit(ProgramsFolder() + L"\\ReprisePrefs.exe", 16 * 1024);
    EXPECT_FALSE(cutShort.timedOut);
    EXPECT_FALSE(Exists(current + L"plan 2022.pdf"));
    // The key is there without its value, which is how the next run knows the document is still to
    // be carried.
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"), Tree{L"[]"});

    RunMigrationWithoutError();
    EXPECT_TRUE(ReadBytes(current + L"plan 2022.pdf") == plan);
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"), carried);

    // Once more with everything in place: the read-only copy and its value must both come through
    // unchanged.
    RunMigrationWithoutError();
    EXPECT_TRUE(ReadBytes(current + L"plan 2022.pdf") == plan);
    EXPECT_EQ(registry::Tree(k2022 + L"Fichiers"), carried);
}

TEST_F(SettingsMigrationTest, WritesNothingThroughARegistryLinkInTheNewEditionsTree)
{
    using registry::SetValue;
    SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    SetValue(k2021 + L"Options\\Sous", RegistryValue::Dword(L"Profondeur", 1));
    SetValue(k2021 + L"Fenetres\\Principale", RegistryValue::Dword(L"Largeur", 800));
    SetValue(k2021 + L"Autres", RegistryValue::String(L"Theme", L"clair"));
    SetValue(kElsewhere + L"\\Cible", RegistryValue::String(L"Propre", L"intact"));
    // Leads back into the earlier edition: a write through it would change the very tree being
    // read. The next link leads out of the product's keys altogether.
    registry::CreateLink(k2022 + L"Options", k2021 + L"Options\\Sous");
    registry::CreateLink(k2022 + L"Fenetres", kElsewhere + L"\\Cible");
    const Tree earlier = registry::Tree(k2021);
    const Tree elsewhere = registry::Tree(kElsewhere);
    // Taken once both links exist, so it holds them as the migrator will find them.
    const Tree links = registry::Tree(k2022);

    RunMigrationWithoutError();
    // The second run meets a tree where the first has already added its keys, and must be just as
    // careful.
    RunMigrationWithoutError();

    EXPECT_EQ(registry::Tree(k2021), earlier);
    EXPECT_EQ(registry::Tree(kElsewhere), elsewhere);
    // The links stay as they were, and the run went on without them.
    Tree expected = links;
    // Autres sorts before Fenetres and Options, so its two lines go straight after the "[]" at
    // index 0.
    expected.insert(expected.begin() + 1, {L"[Autres]", L"Theme = sz:clair"});
    EXPECT_EQ(registry::Tree(k2022), expected);
}

TEST_F(SettingsMigrationTest, AnEditionKeyThatIsARegistryLinkCarriesNothing)
{
    using registry::SetValue;
    SetValue(L"Software\\ORVE\\Fambrelune2019\\Options", RegistryValue::String(L"De2019", L"oui"));
    SetValue(k2022 + L"Options", RegistryValue::String(L"Langue", L"en"));
    // The newest earlier edition is a link to its own parent. The migrator must neither follow it
    // nor fall back to the 2019 key seeded above, whose value would otherwise turn up in the 2022
    // tree.
    registry::CreateLink(L"Software\\ORVE\\Fambrelune2021", kProduct);
    const Tree before = registry::Tree(kProduct);

    RunMigrationWithoutError();

    EXPECT_EQ(registry::Tree(kProduct), before);
}

TEST_F(SettingsMigrationTest, ANewEditionKeyThatIsARegistryLinkTakesNothing)
{
    using registry::SetValue;
    SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    SetValue(kElsewhere + L"\\Cible", RegistryValue::String(L"Propre", L"intact"));
    // The whole 2022 key is a link this time, not just a subkey, so there is nowhere to write at
    // all.
    registry::CreateLink(L"Software\\ORVE\\Fambrelune2022", kElsewhere + L"\\Cible");
    const Tree before = registry::Tree(kProduct);
    const Tree elsewhere = registry::Tree(kElsewhere);

    RunMigrationWithoutError();

    EXPECT_EQ(registry::Tree(kProduct), before);
    // Needed besides the check before it: the product's tree shows the link only as itself, so a
    // value written through it would be seen only here.
    EXPECT_EQ(registry::Tree(kElsewhere), elsewhere);
}

// Text is carried up to its first NUL or its last whole character; numbers of the wrong size are
// left out, without stopping the run.
TEST_F(SettingsMigrationTest, CarriesMalformedAndLargeDataSafely)
{
    using namespace registry;
    SetValue(k2021 + L"Brut", {L"SansNul", REG_SZ, Utf16Bytes(L"abc")});
    // Three UTF-16 characters and one stray byte, seven in all. The half character is dropped and
    // "abc" is carried.
    std::vector<std::byte> oddCount = Utf16Bytes(L"abc");
    oddCount.push_back(std::byte{'d'});
    SetValue(k2021 + L"Brut", {L"Impair", REG_SZ, oddCount});
    // The length of 12 counts both words of five letters and a NUL after each. Only "avant" is
    // expected on the other side.
    SetValue(k2021 + L"Brut", {L"NulDedans", REG_SZ, Utf16Bytes(std::wstring(L"avant\0après\0", 12))});
    SetValue(k2021 + L"Brut", {L"EtenduSansNul", REG_EXPAND_SZ, Utf16Bytes(L"%TEMP%")});
    SetValue(k2021 + L"Brut", {L"Vide", REG_SZ, {}});
    // Two bytes here and eight in the next value, where a DWORD has four. Neither appears in the
    // expected tree.
    SetValue(k2021 + L"Brut", {L"DwordCourt", REG_DWORD, Bytes("\x01\x02")});
    SetValue(k2021 + L"Brut", {L"DwordLong", REG_DWORD, std::vector<std::byte>(8, std::byte{0x7F})});
    // A sound value beside the two bad ones, to show that they don't end the copying of the key.
    SetValue(k2021 + L"Brut", RegistryValue::Dword(L"ApresLesDword", 5));
    // The registry's own limits: 16,383 characters for a value's name and 255 for a key's. The
    // text below is 1 << 19 characters of two bytes each, a megabyte.
    const std::wstring longName(16383, L'N');
    const std::wstring longKey(255, L'K');
    const std::wstring megabyte(1 << 19, L'm');
    SetValue(k2021 + L"Grand", RegistryValue::String(longName, L"nom long"));
    SetValue(k2021 + L"Grand\\" + longKey, RegistryValue::String(L"Texte", megabyte));
    std::wstring deep = L"Profond";
    // Profond and N1 to N99 make 100 levels, with a value only in the last.
    for (int level = 1; level < 100; ++level) {
        deep += L"\\N" + std::to_wstring(level);
    }
    SetValue(k2021 + deep, RegistryValue::Dword(L"Fond", 100));

    RunMigrationWithoutError();

    EXPECT_EQ(registry::Tree(k2022 + L"Brut"), (Tree{
                                                   L"[]",
                                                   L"ApresLesDword = dword:5",
                                                   L"EtenduSansNul = expand:%TEMP%",
                                                   L"Impair = sz:abc",
                                                   L"NulDedans = sz:avant",
                                                   L"SansNul = sz:abc",
                                                   L"Vide = sz:",
                                               }));
    EXPECT_EQ(registry::Tree(k2022 + L"Grand"), (Tree{
                                                    L"[]",
                                                    longName + L" = sz:nom long",
                                                    L"[" + longKey + L"]",
                                                    L"Texte = sz:" + megabyte,
                                                }));
    EXPECT_EQ(registry::Tree(k2022 + deep), (Tree{L"[]", L"Fond = dword:100"}));
}

TEST_F(SettingsMigrationTest, CarriesATreeDeeperThanAPathTheRegistryTakesInOneCall)
{
    // 130 levels of 255-character names: the deepest paths run past 33,000 characters.
    std::wstring deep = L"Profond";
    Tree expected{L"[]"};
    for (int level = 1; level <= 130; ++level) {
        // Fills the number up to 255 characters: level 7 gives "7" and 254 times n, level 130
        // gives "130" and 252.
        const std::wstring name = std::to_wstring(level) + std::wstring(255 - std::to_wstring(level).size(), L'n');
        deep += L"\\" + name;
        // Tree names keys relative to the one it is asked for, so the leading "Profond\" is cut
        // off. Each key lies inside the one before, so adding the lines in this order already
        // matches the sorted tree.
        expected.push_back(L"[" + deep.substr(std::wstring(L"Profond\\").size()) + L"]");
        // Values only at levels 65 and 130: the keys between them hold nothing themselves and must
        // still be made on the way down.
        if (level % 65 == 0) {
            registry::SetValue(k2021 + deep, RegistryValue::Dword(L"Niveau", static_cast<std::uint32_t>(level)));
            expected.push_back(L"Niveau = dword:" + std::to_wstring(level));
        }
    }

    RunMigrationWithoutError();

    // Compared whole, not shown: 33,000 characters a line.
    const Tree carried = registry::Tree(k2022 + L"Profond");
    // Checked separately so that a failure gives two readable numbers.
    EXPECT_EQ(carried.size(), expected.size());
    EXPECT_TRUE(carried == expected);
}

TEST_F(SettingsMigrationTest, ARefusedWriteShowsTheErrorBoxAndKeepsEarlierValues)
{
    using namespace registry;
    // The three keys sort as A, B, D: one value before the refused one and one after it, to show
    // where the run stops.
    SetValue(k2021 + L"A", RegistryValue::String(L"Avant", L"gardée"));
    SetValue(k2021 + L"B\\C", RegistryValue::String(L"Refusee", L"jamais écrite"));
    SetValue(k2021 + L"D", RegistryValue::String(L"Apres", L"jamais lue"));
    CreateKey(k2022);
    // No lasting key can be created below a volatile one.
    CreateVolatileKey(k2022 + L"B");

    // Run directly, since RunMigrationWithoutError would report the expected box as a failure.
    const ProgramRun run = RunProgram(ProgramsFolder() + L"\\ReprisePrefs.exe");

    EXPECT_EQ(run.exitCode, 0u);
    // ASSERT rather than EXPECT, because the next lines index the first box.
    ASSERT_EQ(run.errorBoxes.size(), 1u);
    EXPECT_EQ(run.errorBoxes[0].caption, L"ReprisePrefs");
    EXPECT_EQ(run.errorBoxes[0].text, L"Echec à la définition des données pour 'Refusee'");
    // A was written before the failure and stays; D comes after it and isn't reached. B is the
    // volatile key made by the test, still without its C.
    EXPECT_EQ(registry::Tree(k2022), (Tree{L"[]", L"[A]", L"Avant = sz:gardée", L"[B]"}));
}

TEST_F(SettingsMigrationTest, WithoutAnEarlierEditionTouchesNothing)
{
    // A 2008 key alone isn't taken as an earlier edition.
    registry::SetValue(L"Software\\ORVE\\Fambrelune2008\\Options", RegistryValue::String(L"Langue", L"fr"));

    RunMigrationWithoutError();

    // Empty means that the key itself is missing: the migrator doesn't even create it when it has
    // nothing to carry.
    EXPECT_TRUE(registry::Tree(k2022).empty());
}

// The migrator's own document copy, called here directly: every way it can fail leaves nothing,
// and a file already there is never touched.
TEST(DocumentCopyTest, LeavesTheWholeDocumentOrNothing)
{
    // One situation for the copy. The preparation runs when the source and the destination's
    // folder exist but the copy hasn't started, so it can spoil either of them.
    struct Case {
        std::string name;
        std::function<void(const std::wstring& from, const std::wstring& to)> prepare;
        std::string expected;  // empty: no file at all
    };
    const std::string document(100 * 1024, 'd');
    const Case cases[] = {
        {"copied whole", [](const std::wstring&, const std::wstring&) {}, document},
        {"a file already there is never touched",
         [](const std::wstring&, const std::wstring& to) { WriteBytes(to, "le mien"); }, "le mien"},
        {"no source", [](const std::wstring& from, const std::wstring&) { DeleteFileW(from.c_str()); }, ""},
        {"a folder that makes new files read-only",
         [](const std::wstring&, const std::wstring& to) { MakeNewFilesReadOnly(to.substr(0, to.rfind(L'\\'))); },
         document},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a file or an ACL left by one can't affect the next.
        const std::wstring folder = NewWorkFolder(L"copy");
        const std::wstring from = folder + L"\\source.pdf", to = folder + L"\\copie\\copie.pdf";
        WriteBytes(from, document);
        CreateFolders(folder + L"\\copie");
        c.prepare(from, to);

        platform::CopyFileNoReplace(from, to);

        // Compared as a plain truth value, with only the size shown, to keep 100 KB of text out of
        // a failure message.
        EXPECT_TRUE(ReadBytes(to) == c.expected) << ReadBytes(to).size() << " bytes";
        // ReadBytes gives an empty string for a missing file and for an empty one alike; this
        // tells them apart, so an empty file left behind fails.
        EXPECT_EQ(Exists(to), !c.expected.empty());
    }
}

TEST(DocumentCopyTest, ASourceHeldByAnotherProgramOrAMissingFolderLeavesNoFile)
{
    const std::wstring folder = NewWorkFolder(L"copy");
    WriteBytes(folder + L"\\source.pdf", "document");
    platform::CopyFileNoReplace(folder + L"\\source.pdf", folder + L"\\absent\\copie.pdf");
    EXPECT_FALSE(Exists(folder + L"\\absent"));

    // Sharing mode 0 refuses every other opening of the file while this handle is open, even from
    // the same process, so it stands in for another program.
    const UniqueFile held(
        CreateFileW((folder + L"\\source.pdf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    platform::CopyFileNoReplace(folder + L"\\source.pdf", folder + L"\\copie.pdf");
    EXPECT_FALSE(Exists(folder + L"\\copie.pdf"));
}

TEST(DocumentCopyTest, ACopyOnAFullMediumLeavesNoFile)
{
    const std::wstring small = SmallFileSystemFolder();
    if (small.empty()) {
        // Skipped, not failed: such a file system has to be set up outside the tests.
        GTEST_SKIP() << "no small file system was prepared for this run";
    }
    const std::wstring folder = NewWorkFolder(L"copy");
    WriteBytes(folder + L"\\source.pdf", std::string(256 * 1024, 'd'));
    // Made before the filling, since a full file system might have no room left for a folder. The
    // source lies in the ordinary work folder for the same reason.
    CreateFolders(small + L"\\copie");
    FillUp(small + L"\\copie");

    platform::CopyFileNoReplace(folder + L"\\source.pdf", small + L"\\copie\\copie.pdf");

    EXPECT_FALSE(Exists(small + L"\\copie\\copie.pdf"));
    // Removes the filling so that the small file system isn't left full after the test.
    DeleteFileW((small + L"\\copie\\remplissage").c_str());
}

}  // namespace
}  // namespace windows_tests
