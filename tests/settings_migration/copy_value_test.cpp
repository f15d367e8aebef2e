/*
 * Checks how single registry values are carried from the 2021 settings key to the 2022 one. A test
 * seeds the fake registry, and fake files where paths matter, then Copy opens the source key and
 * hands the named values to CopyValue along with a TargetKey and the run. The result is read back
 * as a tree of the target key, and as files where a document had to be copied. Between them the
 * tests settle which names are excluded, which kinds are carried, what is already there and stays,
 * and when a document's path is moved to the new year.
 */
#include "settings_migration/copy_value.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "platform/exception.h"
#include "platform/text.h"
#include "tests/fake_world_test.h"
#include "tests/settings_migration/registry_tree.h"

namespace settings_migration {
namespace {

using platform::RegistryValue;
using testing_support::TreeAt;

// Both paths end with a backslash, so a subkey's name is appended to them directly.
const std::wstring kSource = L"Software\\ORVE\\Fambrelune2021\\";
const std::wstring kTarget = L"Software\\ORVE\\Fambrelune2022\\";

// Holds the one run that a test's calls to Copy share, with the excluded names and the year 2021,
// and stands in for the caller that walks the source keys.
class CopyValueTest : public FakeWorldTest {
protected:
    // Carries the values of the 2021 key `subkey` as a run from 2021 would, those named only.
    void Copy(const std::wstring& subkey, const std::vector<std::wstring>& names)
    {
        platform::TRegistry source(platform::RegistryAccess::KeyRead);
        // In this void helper a failed ASSERT leaves Copy only. The test goes on, with its failure
        // recorded and nothing carried.
        ASSERT_TRUE(source.OpenKey(kSource + subkey, platform::IfMissing::Fail, platform::LinkAtEnd::Follow));
        // Building the target touches no key yet: the excluded values below must leave it absent
        // from the registry.
        TargetKey target(kTarget + subkey);
        for (const platform::RegistryValue& value : source.GetValues()) {
            // The names are compared exactly, letter case included, and an empty string selects
            // the key's default value.
            if (std::find(names.begin(), names.end(), value.name) != names.end()) {
                CopyValue(value, kSource + subkey, target, run_);
            }
        }
    }

    const MigrationRun run_{ExcludedNames(), L"2021"};
};

TEST_F(CopyValueTest, SkipsValuesWhosePathHoldsAnExcludedName)
{
    struct Case {
        std::wstring key;
        std::wstring name;
        bool copied;
    };
    // An entry excludes a value when it occurs anywhere in the key path or name, so
    // VersionGénérale\Couleur is skipped because it holds VersionG, while Version alone is too
    // short to match. Tabs and accents count as well: MajorUpdate with one tab fewer is copied,
    // and so is actualité with its accent.
    const Case cases[] = {
        {L"Options", L"PremierLancementVersion", false},
        {L"Options", L"Premier Lancement", false},
        {L"Options", L"IntervalVerifMAJ", false},
        {L"Options\\Profond\\Encore", L"IntervalVerifMAJ", false},
        {L"Options", L"DateLastVerifMAJ", false},
        {L"Options", L"MajorUpdate\t\t\t\t\t\t\t\t", false},
        {L"Options", L"VersionG", false},
        {L"Options", L"OrigineDonnee", false},
        {L"Options", L"Affiche le bouton d'actualite", false},
        // Anywhere in the path, in a key's name as in the value's.
        {L"VersionGénérale", L"Couleur", false},
        {L"Options\\IntervalVerifMAJ", L"", false},
        {L"Options", L"AncienPremierLancementVersion2", false},
        // Only the same letter case counts, and only the whole entry.
        {L"Options", L"premier lancement", true},
        {L"Options", L"intervalverifmaj", true},
        {L"Options", L"MajorUpdate", true},
        {L"Options", L"MajorUpdate\t\t\t\t\t\t\t", true},
        {L"Options", L"Version", true},
        {L"Options", L"Affiche le bouton d'actualité", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + L"\\" + c.name);
        platform::fake::ResetWorld();
        World().registry.SetValue(kSource + c.key, RegistryValue::String(c.name, L"valeur"));

        Copy(c.key, {c.name});

        const auto target = World().registry.FindKey(kTarget + c.key);
        // The key must be tested first, as an excluded value leaves none to look in.
        const bool copied = target != nullptr && target->FindValue(c.name) != nullptr;
        EXPECT_EQ(copied, c.copied);
        // An excluded value opens and creates nothing.
        EXPECT_EQ(target != nullptr, c.copied);
    }
}

TEST_F(CopyValueTest, CarriesStringsExpandableStringsAndIntegersOnly)
{
    auto& registry = World().registry;
    registry.SetValue(kSource + L"Options", RegistryValue::String(L"Texte", L"bonjour"));
    registry.SetValue(kSource + L"Options", RegistryValue::ExpandString(L"Chemin", L"%USERPROFILE%\\Fambrelune"));
    // Read as a signed integer this is -2. The tree shows the same 32 bits unsigned, 4294967294,
    // so the top bit has to survive the copy.
    registry.SetValue(kSource + L"Options", RegistryValue::Dword(L"Taille", 0xFFFFFFFE));
    registry.SetValue(kSource + L"Options", {L"Bloc", RegistryValue::kBinary, {std::byte{1}, std::byte{2}}});
    registry.SetValue(
        kSource + L"Options",
        {L"Liste", RegistryValue::kMultiText, {std::byte{'a'}, std::byte{0}, std::byte{0}, std::byte{0}}});
    registry.SetValue(kSource + L"Options", {L"Grand", RegistryValue::kQword, std::vector<std::byte>(8, std::byte{1})});
    registry.SetValue(kSource + L"Options", {L"Rien", RegistryValue::kNone, {}});

    Copy(L"Options", {L"Texte", L"Chemin", L"Taille", L"Bloc", L"Liste", L"Grand", L"Rien"});

    // The first line, [], is the target key itself, followed by its subkey and the values in
    // source order. The four kinds that aren't carried leave no line at all, and raise no error.
    EXPECT_EQ(TreeAt(kTarget), (std::vector<std::wstring>{
                                   L"[]",
                                   L"[Options]",
                                   L"Texte = sz:bonjour",
                                   L"Chemin = expand:%USERPROFILE%\\Fambrelune",
                                   L"Taille = dword:4294967294",
                               }));
}

TEST_F(CopyValueTest, AKindNotCarriedStillCreatesItsTargetKey)
{
    World().registry.SetValue(kSource + L"Options\\Binaire", {L"Bloc", RegistryValue::kBinary, {std::byte{1}}});

    Copy(L"Options\\Binaire", {L"Bloc"});

    // The key appears although nothing was written to it. This is where a kind that isn't carried
    // differs from an excluded name, which creates no key.
    EXPECT_EQ(TreeAt(kTarget + L"Options"), (std::vector<std::wstring>{L"[]", L"[Binaire]"}));
}

TEST_F(CopyValueTest, NeverOverwritesAValueWhateverItsKindOrLetterCase)
{
    struct Case {
        std::wstring targetName;
        std::uint32_t targetValue;
        std::wstring sourceName;
        std::uint32_t sourceType;
    };
    // The target holds an integer in each row, while the source varies in kind or spelling. A
    // value is taken as present by its name alone, without regard to letter case, and that goes
    // for the unnamed value too.
    const Case cases[] = {
        {L"Valeur", 7, L"Valeur", RegistryValue::kDword},
        {L"Valeur", 7, L"Valeur", RegistryValue::kText},
        {L"Valeur", 7, L"Valeur", RegistryValue::kExpandableText},
        {L"VALEUR", 7, L"valeur", RegistryValue::kDword},
        {L"", 7, L"", RegistryValue::kText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceName + L" of type " + std::to_wstring(c.sourceType));
        platform::fake::ResetWorld();
        auto& registry = World().registry;
        registry.SetValue(kTarget + L"Options", RegistryValue::Dword(c.targetName, c.targetValue));
        if (c.sourceType == RegistryValue::kDword) {
            // 99 differs from the 7 in the target, so an overwrite would show in the tree.
            registry.SetValue(kSource + L"Options", RegistryValue::Dword(c.sourceName, 99));
        } else {
            // The two bytes are the single character x in UTF-16, without a terminating NUL.
            registry.SetValue(kSource + L"Options", {c.sourceName, c.sourceType, {std::byte{'x'}, std::byte{0}}});
        }

        Copy(L"Options", {c.sourceName});

        // The target keeps its own spelling as well as its number: VALEUR stays VALEUR when valeur
        // comes in.
        EXPECT_EQ(TreeAt(kTarget + L"Options"), (std::vector<std::wstring>{L"[]", c.targetName + L" = dword:7"}));
    }
}

TEST_F(CopyValueTest, CarriesTheUnnamedDefaultValue)
{
    World().registry.SetValue(kSource + L"Options", RegistryValue::String(L"", L"défaut"));

    Copy(L"Options", {L""});

    // The value's line starts with a space because the name before the equals sign is empty.
    EXPECT_EQ(TreeAt(kTarget + L"Options"), (std::vector<std::wstring>{L"[]", L" = sz:défaut"}));
}

TEST_F(CopyValueTest, PointsDocumentPathsAtTheCurrentEditionsFolder)
{
    const std::wstring documents = L"C:\\Users\\Utilisateur\\Documents\\";
    // The year stands in both the folder's and the file's name, and both must change: Mes
    // descriptifs 2021\notes2021.txt becomes Mes descriptifs 2022\notes2022.txt.
    const std::wstring oldFile = documents + L"Mes descriptifs 2021\\notes2021.txt";
    const std::wstring newFile = documents + L"Mes descriptifs 2022\\notes2022.txt";
    const std::string content = "ancien";
    // The mark of a document that came from the internet, which the system warns of when it opens.
    const std::string markOfTheWeb = "[ZoneTransfer]\r\nZoneId=3\r\n";
    using Streams = std::map<std::wstring, std::string>;
    struct Case {
        std::string name;
        bool oldFileThere;
        bool newFolderThere;
        bool newFileThere;
        // Bytes the disk can still take, without a limit when unset. The content needs 6, so 3
        // stops the copy inside it, while 6 + 5 lets the content through and leaves room for only
        // 5 of the mark's 26 bytes. With 0, only a case that copies nothing can succeed.
        std::optional<std::size_t> spaceLeft;
        std::wstring expectedValue;  // empty: the value is dropped
        std::string expectedNewContent;
        Streams expectedNewStreams;
    };
    // The value is carried only if a file stands at the new path in the end, whether it was just
    // copied or was there before. A file already there keeps its content and gains no mark from
    // the old one.
    const Case cases[] = {
        {"copied with its mark, then carried",
         true,
         true,
         false,
         {},
         L"sz:" + newFile,
         content,
         Streams{{L"Zone.Identifier", markOfTheWeb}}},
        {"no document to copy", false, true, false, {}, L"", "", {}},
        {"no folder to copy it to", true, false, false, {}, L"", "", {}},
        {"copy cut short in the content, nothing kept", true, true, false, 3, L"", "", {}},
        {"copy cut short in the mark, nothing kept", true, true, false, content.size() + 5, L"", "", {}},
        {"already there, left alone", true, true, true, {}, L"sz:" + newFile, "déjà là", {}},
        {"already there, nothing to copy", false, true, true, {}, L"sz:" + newFile, "déjà là", {}},
        {"already there, no space needed", true, true, true, 0, L"sz:" + newFile, "déjà là", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::fake::ResetWorld();
        auto& files = World().files;
        files.AddFolder(documents + L"Mes descriptifs 2021");
        if (c.oldFileThere) {
            files.AddFile(oldFile, content);
            files.Find(oldFile)->namedStreams[L"Zone.Identifier"] = markOfTheWeb;
        }
        if (c.newFolderThere) {
            files.AddFolder(documents + L"Mes descriptifs 2022");
        }
        if (c.newFileThere) {
            files.AddFile(newFile, "déjà là");
        }
        // Set after the files are seeded, so that the limit bears on the copy alone.
        files.spaceLeft = c.spaceLeft;
        World().registry.SetValue(kSource + L"Fichiers", RegistryValue::String(L"Dernier", oldFile));

        Copy(L"Fichiers", {L"Dernier"});

        // A dropped value still leaves its key behind, so the tree is never empty: [] alone means
        // that the key exists without values.
        const std::vector<std::wstring> expected =
            c.expectedValue.empty() ? std::vector<std::wstring>{L"[]"}
                                    : std::vector<std::wstring>{L"[]", L"Dernier = " + c.expectedValue};
        EXPECT_EQ(TreeAt(kTarget + L"Fichiers"), expected);
        const auto* copy = files.Find(newFile);
        EXPECT_EQ(copy != nullptr ? copy->content : "", c.expectedNewContent);
        EXPECT_EQ(copy != nullptr ? copy->namedStreams : Streams{}, c.expectedNewStreams);
        // The old document is there afterwards exactly when it was there before: it is copied,
        // never moved.
        EXPECT_NE(files.Find(oldFile) != nullptr, !c.oldFileThere);
    }
}

TEST_F(CopyValueTest, ALinkAtTheNewPathCountsOnlyWhenItLeadsToAFile)
{
    const std::wstring oldFile = L"C:\\Docs\\Mes descriptifs 2021\\a.txt";
    const std::wstring newFile = L"C:\\Docs\\Mes descriptifs 2022\\a.txt";
    struct Case {
        std::string name;
        // Puts a link at the new path. It runs once the folders exist, just before the value is
        // seeded and copied.
        std::function<void(platform::fake::FileSystem&)> placeLink;
        bool carried;
    };
    const Case cases[] = {
        {"dangling: the name is taken, nothing is copied",
         [&](auto& files) {
             // The target exists while the link is made and is deleted afterwards, which leaves
             // the link dangling.
             files.AddFile(L"C:\\Ailleurs\\perdu.txt");
             files.AddFileLink(newFile, L"C:\\Ailleurs\\perdu.txt");
             files.Delete(L"C:\\Ailleurs\\perdu.txt");
         },
         false},
        {"to a folder", [&](auto& files) { files.AddLink(newFile, L"C:\\Ailleurs"); }, false},
        {"to a file",
         [&](auto& files) {
             // Only this link leads to a file, so the new path counts as already there and the
             // value is carried without a copy.
             files.AddFile(L"C:\\Ailleurs\\a.txt");
             files.AddFileLink(newFile, L"C:\\Ailleurs\\a.txt");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::fake::ResetWorld();
        auto& files = World().files;
        files.AddFile(oldFile, "ancien");
        files.AddFolder(L"C:\\Docs\\Mes descriptifs 2022");
        files.AddFolder(L"C:\\Ailleurs");
        c.placeLink(files);
        World().registry.SetValue(kSource + L"Fichiers", RegistryValue::String(L"A", oldFile));

        Copy(L"Fichiers", {L"A"});

        const std::vector<std::wstring> carried{L"[]", L"A = sz:" + newFile};
        EXPECT_EQ(TreeAt(kTarget + L"Fichiers"), c.carried ? carried : std::vector<std::wstring>{L"[]"});
        // Whatever the outcome, the entry at the new path must still be the link itself: a copy
        // may not replace it with a file.
        EXPECT_TRUE(files.FindEntry(newFile)->IsLink());
    }
}

TEST_F(CopyValueTest, RewritesOnlyPlainStringsThatHoldTheMarker)
{
    auto& files = World().files;
    // The folder exists under both years, yet the value that names it is dropped: only a file
    // counts as a document, so finding something at the new path isn't enough.
    files.AddFolder(L"C:\\Docs\\Mes descriptifs 2021\\Dossier");
    files.AddFolder(L"C:\\Docs\\Mes descriptifs 2022\\Dossier");
    files.AddFile(L"C:\\Docs\\Mes descriptifs 2021\\a.txt");
    auto& registry = World().registry;
    registry.SetValue(kSource + L"F", RegistryValue::String(L"UnDossier", L"C:\\Docs\\Mes descriptifs 2021\\Dossier"));
    // An expandable string is carried as it stands, year included, even though its path holds the
    // marker and the file it names exists.
    registry.SetValue(kSource + L"F", RegistryValue::ExpandString(L"Etendu", L"C:\\Docs\\Mes descriptifs 2021\\a.txt"));
    // The marker is matched with its letter case and its space before the year, so this value and
    // the next hold none and pass unchanged. The year alone, as in Copie de 2021, doesn't make a
    // marker either.
    registry.SetValue(kSource + L"F", RegistryValue::String(L"Casse", L"C:\\Docs\\mes descriptifs 2021\\a.txt"));
    registry.SetValue(kSource + L"F", RegistryValue::String(L"SansEspace", L"C:\\Docs\\Mes descriptifs2021\\a.txt"));
    registry.SetValue(kSource + L"F", RegistryValue::String(L"Annee", L"Copie de 2021"));

    Copy(L"F", {L"UnDossier", L"Etendu", L"Casse", L"SansEspace", L"Annee"});

    EXPECT_EQ(TreeAt(kTarget + L"F"), (std::vector<std::wstring>{
                                          L"[]",
                                          L"Etendu = expand:C:\\Docs\\Mes descriptifs 2021\\a.txt",
                                          L"Casse = sz:C:\\Docs\\mes descriptifs 2021\\a.txt",
                                          L"SansEspace = sz:C:\\Docs\\Mes descriptifs2021\\a.txt",
                                          L"Annee = sz:Copie de 2021",
                                      }));
    // The old a.txt was there to be copied, so its absence under 2022 shows that the values
    // carried unchanged brought no document along.
    EXPECT_EQ(files.Find(L"C:\\Docs\\Mes descriptifs 2022\\a.txt"), nullptr);
}

TEST_F(CopyValueTest, ADwordThatIsNotFourBytesIsNotCarried)
{
    auto& registry = World().registry;
    // The sizes two, eight and zero stand for too short, too long and empty.
    registry.SetValue(kSource + L"Options", {L"Court", RegistryValue::kDword, {std::byte{1}, std::byte{2}}});
    registry.SetValue(kSource + L"Options",
                      {L"Long", RegistryValue::kDword, std::vector<std::byte>(8, std::byte{0xFF})});
    registry.SetValue(kSource + L"Options", {L"Vide", RegistryValue::kDword, {}});

    // Asking such a value for its integer throws ERegistryException, so its kind has to be judged
    // before its data is read. It is then treated like a kind that isn't carried, which creates
    // the key and writes nothing.
    EXPECT_NO_THROW(Copy(L"Options", {L"Court", L"Long", L"Vide"}));

    EXPECT_EQ(TreeAt(kTarget + L"Options"), (std::vector<std::wstring>{L"[]"}));
}

TEST_F(CopyValueTest, OnlyAFullPathNamesADocumentWhateverItsSeparators)
{
    const std::wstring onDrive = L"C:\\Docs\\Mes descriptifs 2022\\plan.pdf";
    const std::wstring onShare = L"\\\\serveur\\partage\\Mes descriptifs 2022\\plan.pdf";
    struct Case {
        std::wstring text;
        std::wstring copiedTo;  // empty: dropped, nothing copied
    };
    const Case cases[] = {
        {L"Mes descriptifs 2021\\plan.pdf", L""},
        {L"C:Mes descriptifs 2021\\plan.pdf", L""},
        {L"\\Docs\\Mes descriptifs 2021\\plan.pdf", L""},
        {L"/Docs/Mes descriptifs 2021/plan.pdf", L""},
        {L"C:\\Docs\\Mes descriptifs 2021\\plan.pdf", onDrive},
        {L"C:/Docs/Mes descriptifs 2021/plan.pdf", onDrive},
        {L"\\\\?\\C:\\Docs\\Mes descriptifs 2021\\plan.pdf", onDrive},
        {L"\\\\serveur\\partage\\Mes descriptifs 2021\\plan.pdf", onShare},
        {L"//serveur/partage/Mes descriptifs 2021/plan.pdf", onShare},
        {L"\\\\?\\UNC\\serveur\\partage\\Mes descriptifs 2021\\plan.pdf", onShare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::fake::ResetWorld();
        auto& files = World().files;
        // The list holds plain character pointers, and declaring the loop variable as a wstring is
        // what allows + to append to it.
        for (const std::wstring folder : {L"C:\\Docs\\", L"\\\\serveur\\partage\\"}) {
            files.AddFile(folder + L"Mes descriptifs 2021\\plan.pdf", "plan");
            files.AddFolder(folder + L"Mes descriptifs 2022");
        }
        // From this folder the first four texts would lead to the real 2021 document. They are
        // dropped for not being full paths, not because the file is missing. C:Mes descriptifs
        // 2021\plan.pdf, for one, would resolve to C:\Docs\Mes descriptifs 2021\plan.pdf.
        ASSERT_TRUE(files.SetCurrentFolder(L"C:\\Docs\\"));
        World().registry.SetValue(kSource + L"Fichiers", RegistryValue::String(L"Plan", c.text));

        Copy(L"Fichiers", {L"Plan"});

        // Written as the user's text was, separators included, the year moved on.
        const std::vector<std::wstring> carried{L"[]", L"Plan = sz:" + platform::ReplaceStr(c.text, L"2021", L"2022")};
        EXPECT_EQ(TreeAt(kTarget + L"Fichiers"), c.copiedTo.empty() ? std::vector<std::wstring>{L"[]"} : carried);
        // Neither copied relative to the current folder nor anywhere else.
        EXPECT_EQ(files.Find(onDrive) != nullptr, c.copiedTo == onDrive);
        // Checked with the drive's copy in every row, so a document on the share mustn't also turn
        // up on the drive, nor the other way round.
        EXPECT_EQ(files.Find(onShare) != nullptr, c.copiedTo == onShare);
    }
}

TEST_F(CopyValueTest, ARefusedTargetKeyFailsOnlyTheWriteThatIsDue)
{
    struct Case {
        std::string name;
        RegistryValue value;
        bool fails;
    };
    // The last two rows have nothing to write, one because its kind isn't carried, the other
    // because its document doesn't exist. A key that refuses them is no error, whereas a string or
    // an integer must be written and so has to fail.
    const Case cases[] = {
        {"a string", RegistryValue::String(L"Texte", L"bonjour"), true},
        {"an integer", RegistryValue::Dword(L"Nombre", 1), true},
        {"a kind not carried", {L"Bloc", RegistryValue::kBinary, {std::byte{1}}}, false},
        {"a document that can't be brought", RegistryValue::String(L"Plan", L"C:\\Mes descriptifs 2021\\x.pdf"), false},
    };
    for (const bool keyThere : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (keyThere ? ", the key refuses writes" : ", the key can't be created"));
            platform::fake::ResetWorld();
            World().registry.SetValue(kSource + L"Options", c.value);
            // With the key there, Options itself refuses the value. Otherwise the refusal is set
            // on its parent, so that Options can't be created at all.
            World().registry.AddKey(keyThere ? kTarget + L"Options" : kTarget).acceptsWrites = false;

            try {
                Copy(L"Options", {c.value.name});
                // Reached only when Copy threw nothing, so it catches a write that should have
                // failed but passed in silence.
                EXPECT_FALSE(c.fails) << "no error";
            } catch (const platform::ERegistryException& error) {
                EXPECT_TRUE(c.fails);
                // Both causes give the same message, which names the value and not the key: for
                // Texte it ends with 'Texte'.
                EXPECT_EQ(error.Message(), L"Echec à la définition des données pour '" + c.value.name + L"'");
            }
            // A refused creation leaves no Options key behind, and a key that only refuses writes
            // is still there afterwards.
            EXPECT_EQ(World().registry.FindKey(kTarget + L"Options") != nullptr, keyThere);
        }
    }
}

}  // namespace
}  // namespace settings_migration
