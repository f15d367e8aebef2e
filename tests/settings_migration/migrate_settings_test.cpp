/*
 * Runs MigrateSettings against an in-memory registry and file system and checks what it leaves
 * behind. A test seeds keys for one or more editions, calls MigrateSettings, which takes no
 * arguments and works on that shared world, and compares the 2022 tree with lines written by hand.
 * TreeAt supplies the actual lines, a key, then its values, then its subkeys, so stored order
 * counts as well as content. Flags, hooks and limits set on the fake before the call produce
 * refused writes, vanishing keys and a full disk.
 */
#include "settings_migration/migrate_settings.h"

#include "platform/exception.h"
#include "tests/fake_world_test.h"
#include "tests/settings_migration/registry_tree.h"

namespace settings_migration {
namespace {

using platform::RegistryValue;
using testing_support::TreeAt;

// Both end in a backslash so that a subkey's name can be appended directly; the fake also accepts
// them as they are for the edition's key itself.
const std::wstring k2021 = L"Software\\ORVE\\Fambrelune2021\\";
const std::wstring k2022 = L"Software\\ORVE\\Fambrelune2022\\";

class MigrateSettingsTest : public FakeWorldTest {
protected:
    platform::fake::Registry& Registry() { return World().registry; }
};

// Installation sits on the edition's key itself and stays behind. Under Options, IntervalVerifMAJ
// is left out by name while its neighbour Langue is carried.
TEST_F(MigrateSettingsTest, CarriesEverySubkeyTreeButNotTheEditionsOwnValues)
{
    Registry().SetValue(k2021, RegistryValue::String(L"Installation", L"C:\\Programmes"));
    Registry().SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    Registry().SetValue(k2021 + L"Options", RegistryValue::Dword(L"IntervalVerifMAJ", 7));
    Registry().SetValue(k2021 + L"Options\\Couleurs", RegistryValue::Dword(L"Fond", 3));
    // The one value in this branch isn't carried, so neither Vide nor PlusVide may appear: a key
    // is created for what it will hold, not because the source has it.
    Registry().SetValue(k2021 + L"Options\\Couleurs\\Vide\\PlusVide",
                        RegistryValue::String(L"Premier Lancement", L"oui"));
    Registry().AddKey(k2021 + L"Options\\SansRien");
    Registry().SetValue(k2021 + L"Fenetres\\Principale", RegistryValue::ExpandString(L"Gabarit", L"%APPDATA%\\g.xml"));

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{
                                 L"[]",
                                 L"[Fenetres]",
                                 L"[Fenetres\\Principale]",
                                 L"Gabarit = expand:%APPDATA%\\g.xml",
                                 L"[Options]",
                                 L"Langue = sz:fr",
                                 L"[Options\\Couleurs]",
                                 L"Fond = dword:3",
                             }));
}

// The order shows through a failure: Sous refuses its write and ends the run before Options gets
// its own value. Were values written first, "Premiere = sz:a" would stand in the result.
TEST_F(MigrateSettingsTest, WalksSubkeysBeforeValues)
{
    Registry().SetValue(k2021 + L"Options", RegistryValue::String(L"Premiere", L"a"));
    Registry().SetValue(k2021 + L"Options\\Sous", RegistryValue::String(L"Seconde", L"b"));
    Registry().AddKey(k2022 + L"Options\\Sous").acceptsWrites = false;

    EXPECT_THROW(MigrateSettings(), platform::ERegistryException);

    EXPECT_EQ(TreeAt(k2022 + L"Options"), (std::vector<std::wstring>{L"[]", L"[Sous]"}));
}

TEST_F(MigrateSettingsTest, WithNoEarlierEditionWritesNothingAtAll)
{
    // A 2008 key with a value in it still doesn't count as an earlier edition to carry from.
    Registry().SetValue(L"Software\\ORVE\\Fambrelune2008\\Options", RegistryValue::String(L"Langue", L"fr"));

    MigrateSettings();

    EXPECT_EQ(Registry().FindKey(k2022), nullptr);
    // Seeding the 2008 key leaves this counter at 0, so it tells of keys made by the run itself,
    // including one that was created and then removed.
    EXPECT_EQ(Registry().keysCreated, 0u);
}

// With no 2021 key, 2019 is the newest. Editions aren't merged: De2016 stays out although nothing
// in 2019 conflicts with it.
TEST_F(MigrateSettingsTest, CarriesOnlyTheNewestEarlierEdition)
{
    Registry().SetValue(L"Software\\ORVE\\Fambrelune2019\\Options", RegistryValue::String(L"De2019", L"oui"));
    Registry().SetValue(L"Software\\ORVE\\Fambrelune2016\\Options", RegistryValue::String(L"De2016", L"oui"));

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{L"[]", L"[Options]", L"De2019 = sz:oui"}));
}

// The merge is decided value by value, not key by key: Options already exists in 2022, its Langue
// stays "en", and the missing Theme is still added beside it.
TEST_F(MigrateSettingsTest, KeepsWhatTheCurrentEditionHoldsAndAddsWhatItLacks)
{
    Registry().SetValue(k2022 + L"Options", RegistryValue::String(L"Langue", L"en"));
    Registry().SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    Registry().SetValue(k2021 + L"Options", RegistryValue::String(L"Theme", L"sombre"));

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2022 + L"Options"), (std::vector<std::wstring>{L"[]", L"Langue = sz:en", L"Theme = sz:sombre"}));
}

TEST_F(MigrateSettingsTest, ASecondRunOnlyAddsDocumentsThatHaveSinceAppeared)
{
    World().files.AddFile(L"C:\\Docs\\Mes descriptifs 2021\\a.txt", "a");
    World().files.AddFile(L"C:\\Docs\\Mes descriptifs 2021\\b.txt", "b");
    Registry().SetValue(k2021 + L"Fichiers", RegistryValue::String(L"A", L"C:\\Docs\\Mes descriptifs 2021\\a.txt"));
    Registry().SetValue(k2021 + L"Fichiers", RegistryValue::String(L"B", L"C:\\Docs\\Mes descriptifs 2021\\b.txt"));
    Registry().SetValue(k2021 + L"Options", RegistryValue::Dword(L"Zoom", 120));

    MigrateSettings();
    // Compared with the second run's tree, this shows that repeating the run in an unchanged world
    // changes nothing.
    const auto afterFirstRun = TreeAt(k2022);
    MigrateSettings();
    EXPECT_EQ(TreeAt(k2022), afterFirstRun);

    // Once this folder exists, A and B arrive with paths into it. As a value already present is
    // kept, that result needs the earlier runs to have left both unwritten rather than carried
    // with their 2021 paths.
    World().files.AddFolder(L"C:\\Docs\\Mes descriptifs 2022");
    MigrateSettings();
    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{
                                 L"[]",
                                 L"[Fichiers]",
                                 L"A = sz:C:\\Docs\\Mes descriptifs 2022\\a.txt",
                                 L"B = sz:C:\\Docs\\Mes descriptifs 2022\\b.txt",
                                 L"[Options]",
                                 L"Zoom = dword:120",
                             }));
}

TEST_F(MigrateSettingsTest, ADocumentCopyCutShortWaitsWholeForALaterRun)
{
    const std::string plan(1000, 'p');
    World().files.AddFile(L"C:\\Docs\\Mes descriptifs 2021\\plan.pdf", plan);
    World().files.AddFolder(L"C:\\Docs\\Mes descriptifs 2022");
    Registry().SetValue(k2021 + L"Fichiers",
                        RegistryValue::String(L"Plan", L"C:\\Docs\\Mes descriptifs 2021\\plan.pdf"));
    Registry().SetValue(k2021 + L"Fichiers", RegistryValue::Dword(L"Zoom", 120));

    // Room for 100 of the document's 1000 bytes, so the copy starts and can't finish.
    World().files.spaceLeft = 100;
    MigrateSettings();
    // Neither a partial file nor a value naming it may remain, yet the failed copy doesn't stop
    // the run: Zoom, in the same key, is carried.
    EXPECT_EQ(World().files.Find(L"C:\\Docs\\Mes descriptifs 2022\\plan.pdf"), nullptr);
    EXPECT_EQ(TreeAt(k2022 + L"Fichiers"), (std::vector<std::wstring>{L"[]", L"Zoom = dword:120"}));

    World().files.spaceLeft.reset();
    MigrateSettings();
    const auto* copy = World().files.Find(L"C:\\Docs\\Mes descriptifs 2022\\plan.pdf");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->content, plan);
    // Plan follows Zoom here although it was seeded first, because values are listed in the order
    // they were added and Plan was added by the second run.
    EXPECT_EQ(
        TreeAt(k2022 + L"Fichiers"),
        (std::vector<std::wstring>{L"[]", L"Zoom = dword:120", L"Plan = sz:C:\\Docs\\Mes descriptifs 2022\\plan.pdf"}));
}

// There is no rollback and no skipping: A is finished before the refusal and stays, while Suivante
// and the whole of C are never reached. The [B] line comes from the seeding, not from the run.
TEST_F(MigrateSettingsTest, ARegistryErrorEndsTheRunKeepingWhatWasWritten)
{
    Registry().SetValue(k2021 + L"A", RegistryValue::String(L"Avant", L"1"));
    Registry().SetValue(k2021 + L"B", RegistryValue::String(L"Refusee", L"2"));
    Registry().SetValue(k2021 + L"B", RegistryValue::String(L"Suivante", L"3"));
    Registry().SetValue(k2021 + L"C", RegistryValue::String(L"Apres", L"4"));
    Registry().AddKey(k2022 + L"B").acceptsWrites = false;

    try {
        MigrateSettings();
        // FAIL returns from the test, so the tree check below runs only after the expected
        // exception was caught.
        FAIL() << "no error";
    } catch (const platform::ERegistryException& error) {
        EXPECT_EQ(error.Message(), L"Echec à la définition des données pour 'Refusee'");
    }
    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{L"[]", L"[A]", L"Avant = sz:1", L"[B]"}));
}

// A key that can't be opened is passed over, unlike a refused write, which ends the run. Ferme
// leaves no empty key behind, and its parent's own value is still carried.
TEST_F(MigrateSettingsTest, GoesOnPastKeysThatCantBeOpened)
{
    Registry().SetValue(k2021 + L"A\\Ferme", RegistryValue::String(L"Cachee", L"1"));
    Registry().SetValue(k2021 + L"A", RegistryValue::String(L"Visible", L"2"));
    Registry().AddKey(k2021 + L"A\\Ferme").opens = false;

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{L"[]", L"[A]", L"Visible = sz:2"}));
}

TEST_F(MigrateSettingsTest, AKeyThatVanishesAfterItsListingCarriesNothing)
{
    Registry().SetValue(k2021 + L"A", RegistryValue::String(L"Texte", L"le texte"));
    Registry().SetValue(k2021 + L"A", RegistryValue::Dword(L"Nombre", 5));
    Registry().SetValue(k2021 + L"B", RegistryValue::String(L"Autre", L"reste"));
    // Deletes A in the gap between the listing that names it and the attempt to read it, so the
    // run works from a name that no longer leads anywhere.
    Registry().afterSubkeysListed = [](const std::wstring& path) {
        // The hook receives the path without a trailing backslash, so k2021 wouldn't match here.
        if (path == L"Software\\ORVE\\Fambrelune2021") {
            World().registry.DeleteKey(path + L"\\A");
        }
    };

    MigrateSettings();

    // Neither empty text nor an empty key in place of what it held.
    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{L"[]", L"[B]", L"Autre = sz:reste"}));
}

// A link is left out altogether, not carried as an empty key. The targets cover a loop to the
// edition itself, a parent, a key outside, a common ancestor, a missing key and the link itself;
// following Boucle or Soi would never end.
TEST_F(MigrateSettingsTest, LeavesRegistryLinksUnfollowed)
{
    Registry().SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
    Registry().SetValue(k2021 + L"Options\\Couleurs", RegistryValue::Dword(L"Fond", 3));
    Registry().SetValue(L"Software\\ORVE\\Ailleurs", RegistryValue::String(L"Secret", L"jamais lu"));
    Registry().AddLink(k2021 + L"Boucle", k2021);
    Registry().AddLink(k2021 + L"Options\\Couleurs\\Retour", k2021 + L"Options");
    Registry().AddLink(k2021 + L"Options\\Dehors", L"Software\\ORVE\\Ailleurs");
    // This ancestor holds the 2022 key too, so following it would read back what the run is
    // writing.
    Registry().AddLink(k2021 + L"Options\\Ancetre", L"Software\\ORVE");
    Registry().AddLink(k2021 + L"Options\\Nulle", L"Software\\ORVE\\Rien");
    Registry().AddLink(k2021 + L"Soi", k2021 + L"Soi");

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{
                                 L"[]",
                                 L"[Options]",
                                 L"Langue = sz:fr",
                                 L"[Options\\Couleurs]",
                                 L"Fond = dword:3",
                             }));
}

TEST_F(MigrateSettingsTest, WritesNothingThroughARegistryLinkInTheCurrentEditionsTree)
{
    struct Case {
        std::string name;
        // Empty stands for the 2022 key itself.
        std::wstring link;    // below the 2022 key
        std::wstring target;  // what it leads to
    };
    // Fenetres holds no values of its own, only Principale below it, so that case needs the link
    // noticed on the way down and not just at the key being written.
    const Case cases[] = {
        {"a key into the earlier edition's tree", L"Options", k2021 + L"Options\\Sous"},
        {"a key leading elsewhere", L"Options", L"Software\\Autre\\Cible"},
        {"a key on the way to others", L"Fenetres", L"Software\\Autre\\Cible"},
        {"the edition's key itself", L"", k2021},
        {"a link to a missing key", L"Options", L"Software\\Autre\\Absente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new world, or the links and carried values of the one before would
        // still be there.
        platform::fake::ResetWorld();
        Registry().SetValue(k2021 + L"Options", RegistryValue::String(L"Langue", L"fr"));
        Registry().SetValue(k2021 + L"Options\\Sous", RegistryValue::Dword(L"Profondeur", 1));
        Registry().SetValue(k2021 + L"Fenetres\\Principale", RegistryValue::Dword(L"Largeur", 800));
        Registry().SetValue(k2021 + L"Autres", RegistryValue::String(L"Theme", L"clair"));
        Registry().AddKey(L"Software\\Autre\\Cible");
        Registry().AddLink(k2022 + c.link, c.target);
        const auto earlier = TreeAt(k2021);
        const auto elsewhere = TreeAt(L"Software\\Autre");

        // The second run meets whatever the first one left, and must not write through the link
        // either.
        MigrateSettings();
        MigrateSettings();

        EXPECT_EQ(TreeAt(k2021), earlier);
        EXPECT_EQ(TreeAt(L"Software\\Autre"), elsewhere);
        // FindKey gives the link's own key and not its target: the result is non-null even where
        // the target is missing. The checks below thus show that nothing was stored on the link
        // itself.
        const auto link = Registry().FindKey(k2022 + c.link);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->values.empty());
        EXPECT_TRUE(link->subkeys.empty());
        // When the edition's own key is the link, there is no place left to carry anything to.
        if (!c.link.empty()) {
            // The run goes on without that key: the rest of the tree is carried.
            EXPECT_NE(Registry().FindKey(k2022 + L"Autres")->FindValue(L"Theme"), nullptr);
        }
    }
}

// The 2021 key is chosen as the newest even though it is a link, and the run doesn't fall back to
// 2019, whose real value would otherwise appear.
TEST_F(MigrateSettingsTest, AnEditionKeyThatIsARegistryLinkCarriesNothing)
{
    Registry().SetValue(L"Software\\ORVE\\Fambrelune2019\\Options", RegistryValue::String(L"De2019", L"oui"));
    Registry().AddLink(L"Software\\ORVE\\Fambrelune2021", L"Software\\ORVE");

    MigrateSettings();

    EXPECT_EQ(Registry().FindKey(k2022), nullptr);
    EXPECT_EQ(Registry().keysCreated, 0u);
}

TEST_F(MigrateSettingsTest, CarriesATreeDeeperThanAPathTheRegistryTakesInOneCall)
{
    // 130 levels of 255-character names: the deepest paths run past 33,000 characters.
    std::wstring deep = L"Profond";
    std::vector<std::wstring> expected{L"[]"};
    for (int level = 1; level <= 130; ++level) {
        // Pads the level's number to exactly 255 characters: level 7 gives "7" and 254 n's, level
        // 130 gives "130" and 252.
        const std::wstring name = std::to_wstring(level) + std::wstring(255 - std::to_wstring(level).size(), L'n');
        deep += L"\\" + name;
        // TreeAt gives paths relative to the key it is asked for, so the leading "Profond\" is cut
        // off.
        expected.push_back(L"[" + deep.substr(std::wstring(L"Profond\\").size()) + L"]");
        // Only levels 65 and 130 hold a value; the levels between must be created just to reach
        // them. With the root line that makes 1 + 130 + 2 = 133 expected lines.
        if (level % 65 == 0) {
            Registry().SetValue(k2021 + deep, RegistryValue::Dword(L"Niveau", static_cast<std::uint32_t>(level)));
            expected.push_back(L"Niveau = dword:" + std::to_wstring(level));
        }
    }
    // Guards the premise of the test: 29 characters of k2022 and 7 + 130 * 256 of deep make
    // 33,316, which must exceed the limit for the run to need more than one call.
    ASSERT_GT(k2022.size() + deep.size(), platform::kLongestKeyPath);

    MigrateSettings();

    const std::vector<std::wstring> carried = TreeAt(k2022 + L"Profond");
    EXPECT_EQ(carried.size(), expected.size());
    // Compared inside EXPECT_TRUE, a mismatch doesn't print lines of up to 33,000 characters.
    EXPECT_TRUE(carried == expected);
    // A second run finds every level in place, and adds nothing.
    MigrateSettings();
    EXPECT_TRUE(TreeAt(k2022 + L"Profond") == expected);
}

TEST_F(MigrateSettingsTest, MalformedIntegersAreLeftBehindAndTheRunGoesOn)
{
    // Three bytes under a type that takes four. The value is dropped without an error, and the
    // next one in the same key is still carried.
    Registry().SetValue(k2021 + L"A", {L"Casse", RegistryValue::kDword, {std::byte{1}, std::byte{2}, std::byte{3}}});
    Registry().SetValue(k2021 + L"A", RegistryValue::Dword(L"Saine", 42));

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2022), (std::vector<std::wstring>{L"[]", L"[A]", L"Saine = dword:42"}));
}

TEST_F(MigrateSettingsTest, ChangesNothingUnderTheEarlierEdition)
{
    World().files.AddFile(L"C:\\Docs\\Mes descriptifs 2021\\a.txt");
    World().files.AddFolder(L"C:\\Docs\\Mes descriptifs 2022");
    Registry().SetValue(k2021 + L"F", RegistryValue::String(L"A", L"C:\\Docs\\Mes descriptifs 2021\\a.txt"));
    Registry().SetValue(k2021 + L"G\\H", RegistryValue::Dword(L"B", 1));
    // Taken before the run, with a document value whose path is rewritten on the way to 2022: the
    // rewriting must happen on the carried copy and not in the source.
    const auto before = TreeAt(k2021);

    MigrateSettings();

    EXPECT_EQ(TreeAt(k2021), before);
}

}  // namespace
}  // namespace settings_migration
