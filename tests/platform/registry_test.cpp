/*
 * Checks the registry layer against the fake registry: a test seeds keys and values through
 * World().registry, then opens, lists, reads or writes them through RegistryKey or TRegistry. A
 * RegistryKey comes from one Open call that settles access, creation and links, whereas a
 * TRegistry is given its access first and then has keys opened on it. Values cross between the two
 * sides as a name, a type and raw bytes, which lets malformed data be seeded like any other. A
 * loop that needs a fresh world resets the fake itself and must seed again afterwards.
 */
#include "platform/registry.h"

#include "platform/exception.h"
#include "tests/fake_world_test.h"
#include "tests/registry_value_text.h"

namespace platform {
namespace {

using tests::Utf16Bytes;

const std::wstring kKey = L"Software\\Essai";

// std::byte accepts no integer without a cast, so the list holds unsigned numbers, which also lets
// characters and numbers mix, as in Bytes({'a', 0}). Values must lie in 0 to 255, because the cast
// keeps only the low eight bits.
std::vector<std::byte> Bytes(std::initializer_list<unsigned> values)
{
    std::vector<std::byte> bytes;
    for (const unsigned value : values) {
        bytes.push_back(static_cast<std::byte>(value));
    }
    return bytes;
}

// Returns a placeholder when nothing is thrown, so a missing error shows up as a plain text
// mismatch. Other exception types pass through and fail the test.
std::wstring MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ERegistryException& error) {
        return error.Message();
    }
    return L"(no error)";
}

class RegistryTest : public FakeWorldTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros can only return from a void function. If the open
    // fails, the caller still receives a registry, one without a key, which lists nothing.
    TRegistry OpenedOn(const std::wstring& path, RegistryAccess access = RegistryAccess::KeyRead)
    {
        TRegistry registry(access);
        EXPECT_TRUE(registry.OpenKey(path, IfMissing::Fail, LinkAtEnd::Follow));
        return registry;
    }

    // Unlike OpenedOn, this expects nothing about the outcome, so a test can also ask for a key
    // that must not open and check IsOpen.
    static RegistryKey KeyAt(const std::wstring& path, RegistryAccess access, IfMissing ifMissing = IfMissing::Fail,
                             LinkAtEnd linkAtEnd = LinkAtEnd::Follow)
    {
        return RegistryKey::Open(RegistryKey::CurrentUser(), path, access, ifMissing, linkAtEnd);
    }
};

std::vector<std::wstring> NamesOf(const std::vector<RegistryValue>& values)
{
    std::vector<std::wstring> names;
    for (const RegistryValue& value : values) {
        names.push_back(value.name);
    }
    return names;
}

TEST_F(RegistryTest, ReadsTextUpToItsFirstNulWhateverItsShape)
{
    struct Case {
        std::string shape;
        std::uint32_t type;
        std::vector<std::byte> data;
        std::wstring text;
    };
    // Three characters make six bytes and the stray one makes seven. The last byte is only half a
    // UTF-16 unit, so the text read must stop at abc.
    std::vector<std::byte> oddCount = Utf16Bytes(L"abc");
    oddCount.push_back(std::byte{'d'});
    // 1 << 19 is 524,288 characters, at two bytes each 1,048,576 bytes.
    const std::wstring large(1 << 19, L'x');
    // The explicit lengths keep the NULs in the seeded data, since a wstring built from a bare
    // literal stops at the first one. The 11 counts five letters, the NUL and five more letters.
    const Case cases[] = {
        {"terminated", RegistryValue::kText, Utf16Bytes(std::wstring(L"abc\0", 4)), L"abc"},
        {"no terminating NUL", RegistryValue::kText, Utf16Bytes(L"abc"), L"abc"},
        {"odd number of bytes", RegistryValue::kText, oddCount, L"abc"},
        {"NUL inside", RegistryValue::kText, Utf16Bytes(std::wstring(L"avant\0après", 11)), L"avant"},
        {"expandable", RegistryValue::kExpandableText, Utf16Bytes(L"%TEMP%\\x"), L"%TEMP%\\x"},
        {"empty", RegistryValue::kText, {}, L""},
        {"a single byte", RegistryValue::kText, Bytes({'a'}), L""},
        {"a lone NUL", RegistryValue::kText, Bytes({0, 0}), L""},
        {"accents", RegistryValue::kText, Utf16Bytes(L"Fambrélune"), L"Fambrélune"},
        {"one megabyte", RegistryValue::kText, Utf16Bytes(large), large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Setting the same name again replaces the value of the previous turn, so the key holds
        // one value throughout and the world needs no reset.
        World().registry.SetValue(kKey, {L"Texte", c.type, c.data});

        const std::vector<RegistryValue> values = OpenedOn(kKey).GetValues();

        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].Text(), c.text);
    }
}

TEST_F(RegistryTest, TellsTheKindOfEachValueAndReportsDataItCantReadAsTheFrameworkDoes)
{
    struct Case {
        std::uint32_t type;
        std::size_t size;
        TRegDataType kind;
    };
    using V = RegistryValue;
    const std::uint32_t unknownToTheRegistry = 0x12345678;
    // A DWORD counts as an integer only with exactly four bytes: the same type with 0, 2 or 8
    // bytes is rdUnknown. Kinds the framework has no name for are rdUnknown whatever their data.
    const Case cases[] = {
        {V::kNone, 0, rdUnknown},      {V::kText, 2, rdString},   {V::kExpandableText, 2, rdExpandString},
        {V::kBinary, 5, rdBinary},     {V::kDword, 4, rdInteger}, {V::kDword, 2, rdUnknown},
        {V::kDword, 8, rdUnknown},     {V::kDword, 0, rdUnknown}, {V::kLink, 4, rdUnknown},
        {V::kMultiText, 4, rdUnknown}, {V::kQword, 8, rdUnknown}, {unknownToTheRegistry, 1, rdUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.size) + " bytes");
        // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping and
        // would split the macro's arguments at the commas inside them.
        EXPECT_EQ((RegistryValue{L"V", c.type, std::vector<std::byte>(c.size)}.Kind()), c.kind);
    }
    // The right type with too few bytes and the wrong type with the right four bytes must give
    // different messages, one about getting the data, the other about its type.
    const RegistryValue shortDword{L"Court", RegistryValue::kDword, Bytes({1, 2})};
    const RegistryValue binary{L"Binaire", RegistryValue::kBinary, Bytes({1, 2, 3, 4})};
    EXPECT_EQ(MessageOf([&] { shortDword.Integer(); }), L"Echec à l'obtention des données pour 'Court'");
    EXPECT_EQ(MessageOf([&] { binary.Integer(); }), L"Type de données incorrect pour 'Binaire'");
    EXPECT_EQ(MessageOf([&] { RegistryValue::Dword(L"Nombre", 1).Text(); }),
              L"Type de données incorrect pour 'Nombre'");
    // The 32 bits are read as a signed number, so 0xFFFFFFFF is -1, while 0x7FFFFFFF, the largest
    // positive one, stays as it is.
    EXPECT_EQ(RegistryValue::Dword(L"Negatif", 0xFFFFFFFF).Integer(), -1);
    EXPECT_EQ(RegistryValue::Dword(L"Grand", 0x7FFFFFFF).Integer(), 0x7FFFFFFF);
}

TEST_F(RegistryTest, ComparesKeyNamesWithoutRegardToLetterCase)
{
    World().registry.SetValue(kKey + L"\\Sous", RegistryValue::String(L"Valeur", L"x"));
    TRegistry registry(RegistryAccess::KeyRead);

    // The backslash at the end is ignored both here and by OpenKey below.
    EXPECT_TRUE(registry.KeyExists(L"SOFTWARE\\essai\\SOUS\\"));
    ASSERT_TRUE(registry.OpenKey(L"software\\ESSAI\\sous\\", IfMissing::Fail, LinkAtEnd::Follow));
    EXPECT_EQ(NamesOf(registry.GetValues()), (TStringList{L"Valeur"}));
}

TEST_F(RegistryTest, AFailedOpenLeavesNoKeyOpen)
{
    // The key opened first has a value and a subkey, so the empty lists at the end prove that the
    // failed open let go of it. Had it stayed current, they would show Sous and Valeur.
    World().registry.SetValue(kKey, RegistryValue::String(L"Valeur", L"x"));
    World().registry.AddKey(kKey + L"\\Sous");
    TRegistry registry(RegistryAccess::KeyAllAccess);
    ASSERT_TRUE(registry.OpenKey(kKey, IfMissing::Fail, LinkAtEnd::Follow));

    EXPECT_FALSE(registry.OpenKey(kKey + L"\\Absente", IfMissing::Fail, LinkAtEnd::Follow));

    EXPECT_TRUE(registry.GetKeyNames().empty());
    EXPECT_TRUE(registry.GetValues().empty());
}

TEST_F(RegistryTest, FollowsARegistryLinkAtTheEndOrOpensItAsItself)
{
    auto& registry = World().registry;
    registry.SetValue(kKey + L"\\Cible", RegistryValue::String(L"Valeur", L"x"));
    registry.AddLink(kKey + L"\\Lien", kKey + L"\\Cible");
    // Soi leads to itself and Nulle to a key that doesn't exist. Neither can be followed, yet both
    // can be opened as links.
    registry.AddLink(kKey + L"\\Soi", kKey + L"\\Soi");
    registry.AddLink(kKey + L"\\Nulle", kKey + L"\\Absente");
    struct Case {
        std::wstring path;
        bool followed;
        bool isLink;
    };
    const Case cases[] = {
        {L"Cible", true, false}, {L"Lien", true, true},   {L"Lien\\", true, true},
        {L"Soi", false, true},   {L"Nulle", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TRegistry followed(RegistryAccess::KeyRead);
        TRegistry asItself(RegistryAccess::KeyRead);

        EXPECT_EQ(followed.OpenKey(kKey + L"\\" + c.path, IfMissing::Fail, LinkAtEnd::Follow), c.followed);
        EXPECT_EQ(NamesOf(followed.GetValues()), c.followed ? TStringList{L"Valeur"} : TStringList{});
        // False in both outcomes: a link that was followed leaves the handle on its target, and
        // one that couldn't be followed leaves no key open.
        EXPECT_FALSE(followed.CurrentKeyIsLink());
        ASSERT_TRUE(asItself.OpenKey(kKey + L"\\" + c.path, IfMissing::Fail, LinkAtEnd::OpenAsItself));
        EXPECT_EQ(asItself.CurrentKeyIsLink(), c.isLink);
        // Created when missing, but never through a link at the end.
        const RegistryKey createdAsItself =
            KeyAt(kKey + L"\\" + c.path, RegistryAccess::KeyAllAccess, IfMissing::Create, LinkAtEnd::OpenAsItself);
        ASSERT_TRUE(createdAsItself.IsOpen());
        EXPECT_EQ(createdAsItself.IsLink(), c.isLink);
        // The link itself counts as the existing key, even for Nulle, whose target is missing. Had
        // the call followed that link, it would have created Absente, which the check after the
        // loop rules out.
        EXPECT_FALSE(createdAsItself.WasCreated());
    }
    EXPECT_EQ(registry.FindKey(kKey + L"\\Absente"), nullptr);
    // A link on the way to a key is followed all the same.
    registry.AddKey(kKey + L"\\Cible\\Sous");
    TRegistry below(RegistryAccess::KeyRead);
    // OpenAsItself concerns only the last part of the path: Lien is followed to Cible, and Sous
    // below it is an ordinary key.
    ASSERT_TRUE(below.OpenKey(kKey + L"\\Lien\\Sous", IfMissing::Fail, LinkAtEnd::OpenAsItself));
    EXPECT_FALSE(below.CurrentKeyIsLink());
}

TEST_F(RegistryTest, OpensAndCreatesKeysBelowAnOpenKey)
{
    World().registry.AddKey(kKey + L"\\Base\\Deja");
    const RegistryKey base =
        KeyAt(kKey + L"\\Base", RegistryAccess::KeyAllAccess, IfMissing::Create, LinkAtEnd::OpenAsItself);
    ASSERT_TRUE(base.IsOpen());
    EXPECT_FALSE(base.WasCreated());
    // Paths given to this helper are relative to base, so Neuve means Software\Essai\Base\Neuve.
    const auto below = [&base](const std::wstring& path, IfMissing ifMissing, LinkAtEnd linkAtEnd) {
        return RegistryKey::Open(base, path, RegistryAccess::KeyAllAccess, ifMissing, linkAtEnd);
    };

    EXPECT_FALSE(below(L"Neuve", IfMissing::Fail, LinkAtEnd::Follow).IsOpen());
    // One call creates both missing levels, Neuve and Plus. The failed open just before shows that
    // Neuve wasn't there and that IfMissing::Fail didn't make it.
    const RegistryKey created = below(L"Neuve\\Plus", IfMissing::Create, LinkAtEnd::OpenAsItself);
    EXPECT_TRUE(created.WasCreated());
    EXPECT_TRUE(created.Write(RegistryValue::Dword(L"Nombre", 1)));
    EXPECT_NE(World().registry.FindKey(kKey + L"\\Base\\Neuve\\Plus")->FindValue(L"Nombre"), nullptr);
    const RegistryKey existing = below(L"Deja", IfMissing::Fail, LinkAtEnd::Follow);
    ASSERT_TRUE(existing.IsOpen());
    EXPECT_FALSE(existing.WasCreated());
    // The framework's handle opens nothing below one without a key.
    TRegistry belowNone(RegistryAccess::KeyAllAccess);
    // The temporary parent has access rights but no key opened on it, so the call fails even with
    // IfMissing::Create.
    EXPECT_FALSE(
        belowNone.OpenKey(TRegistry(RegistryAccess::KeyAllAccess), L"Neuve", IfMissing::Create, LinkAtEnd::Follow));
}

TEST_F(RegistryTest, APathLongerThanTheRegistryTakesFailsRatherThanReachAnotherKey)
{
    // 255 characters is the longest name Windows allows a single key, so only the path as a whole
    // is too long, not one of its parts.
    const std::wstring level(255, L'n');
    std::wstring deep = kKey;
    // A turn adds 256 characters, the backslash included, and the loop ends with the first path
    // over the limit.
    while (deep.size() <= kLongestKeyPath) {
        deep += L"\\" + level;
    }
    World().registry.AddKey(deep);
    TRegistry registry(RegistryAccess::KeyAllAccess);

    EXPECT_FALSE(registry.KeyExists(deep));
    EXPECT_FALSE(registry.OpenKey(deep, IfMissing::Fail, LinkAtEnd::Follow));
    EXPECT_FALSE(registry.OpenKey(deep + L"\\Neuve", IfMissing::Create, LinkAtEnd::OpenAsItself));
    // Counts keys made through the layer under test: the seeding AddKey above leaves it at zero.
    EXPECT_EQ(World().registry.keysCreated, 0u);
    // Each level below its parent, any depth is reached.
    ASSERT_TRUE(registry.OpenKey(kKey, IfMissing::Fail, LinkAtEnd::Follow));
    // `at` is where a level's name starts, used only to count the turns. With the 14 characters of
    // kKey it runs 15, 271, 527 and so on, one turn for each level that was added.
    for (std::size_t at = kKey.size() + 1; at < deep.size(); at += level.size() + 1) {
        TRegistry below(RegistryAccess::KeyAllAccess);
        ASSERT_TRUE(below.OpenKey(registry, level, IfMissing::Fail, LinkAtEnd::Follow));
        // The child must be open before it takes its parent's place, since the open goes through
        // the parent.
        registry = std::move(below);
    }
}

TEST_F(RegistryTest, ListsNamesInRegistryOrderWithTheDefaultValueAsEmpty)
{
    auto& registry = World().registry;
    // 16,383 and 255 characters are the longest value name and key name Windows allows, so a name
    // buffer too short by one would show here.
    const std::wstring longName(16383, L'n');
    const std::wstring longKey(255, L'k');
    registry.SetValue(kKey, RegistryValue::String(L"Zeta", L""));
    registry.SetValue(kKey, RegistryValue::String(L"", L"défaut"));
    registry.SetValue(kKey, RegistryValue::String(longName, L""));
    registry.AddKey(kKey + L"\\B");
    registry.AddKey(kKey + L"\\" + longKey);
    const TRegistry opened = OpenedOn(kKey);

    // The order is that of the seeding, not the alphabet, and the unnamed value keeps its place
    // between the others.
    EXPECT_EQ(KeyAt(kKey, RegistryAccess::KeyRead).ValueNames(), (TStringList{L"Zeta", L"", longName}));
    EXPECT_EQ(opened.GetKeyNames(), (TStringList{L"B", longKey}));
    EXPECT_EQ(opened.GetValues().at(1).Text(), L"défaut");
}

TEST_F(RegistryTest, ListsValuesWithTheirData)
{
    auto& registry = World().registry;
    registry.SetValue(kKey, RegistryValue::ExpandString(L"Chemin", L"%TEMP%"));
    registry.SetValue(kKey, RegistryValue::Dword(L"Nombre", 0xFFFFFFFE));
    registry.SetValue(kKey, {L"Bloc", RegistryValue::kBinary, Bytes({1})});
    registry.SetValue(kKey, {L"Vide", RegistryValue::kText, {}});

    const std::vector<RegistryValue> values = OpenedOn(kKey).GetValues();

    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].Kind(), rdExpandString);
    EXPECT_EQ(values[0].Text(), L"%TEMP%");
    EXPECT_EQ(values[1].Integer(), -2);
    EXPECT_EQ(values[2].bytes, Bytes({1}));
    // A value without data is still listed, with no bytes.
    EXPECT_TRUE(values[3].bytes.empty());
    EXPECT_TRUE(TRegistry(RegistryAccess::KeyRead).GetValues().empty());
}

TEST_F(RegistryTest, ReadsAgainAValueThatGrewBetweenTheKeysMeasureAndItsListing)
{
    struct Case {
        std::string name;
        std::vector<std::byte> before;  // the key's largest data when it was measured
        std::wstring grownName;
    };
    const Case cases[] = {
        {"from nothing, no data buffer at all", {}, L"V"},
        {"from two bytes", Bytes({'a', 0}), L"V"},
        {"its name too", {}, std::wstring(300, L'W')},
    };
    const std::wstring grown(5000, L'g');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the hook and the values of the previous case, so V is again the first value and
        // is measured at its small size.
        platform::fake::ResetWorld();
        auto& registry = World().registry;
        registry.SetValue(kKey, {L"V", RegistryValue::kText, c.before});
        registry.SetValue(kKey, {L"Apres", RegistryValue::kText, {}});
        // Runs after the key's sizes are measured and before its values are read, and swaps the
        // first value for one of at least 10,000 bytes. The captured case and text outlive the
        // call, as both belong to the enclosing loop and test.
        registry.afterValuesMeasured = [&](const std::wstring&) {
            World().registry.FindKey(kKey)->values[0] = RegistryValue::String(c.grownName, grown);
        };

        const std::vector<RegistryValue> values = OpenedOn(kKey).GetValues();

        // Two values, no more and no fewer: reading the grown one again must neither list it twice
        // nor lose the one after it.
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0].name, c.grownName);
        EXPECT_EQ(values[0].Text(), grown);
        EXPECT_EQ(values[1].name, L"Apres");
    }
}

TEST_F(RegistryTest, TellsWhetherOpeningCreatedTheKey)
{
    World().registry.AddKey(kKey);
    for (const LinkAtEnd linkAtEnd : {LinkAtEnd::Follow, LinkAtEnd::OpenAsItself}) {
        platform::fake::ResetWorld();
        World().registry.AddKey(kKey);
        const auto created = [linkAtEnd](const std::wstring& path) {
            const RegistryKey key = KeyAt(path, RegistryAccess::KeyAllAccess, IfMissing::Create, linkAtEnd);
            EXPECT_TRUE(key.IsOpen());
            return key.WasCreated();
        };

        EXPECT_FALSE(created(kKey));
        EXPECT_TRUE(created(kKey + L"\\Neuve\\Plus"));
        // Neuve was made on the way to Plus by the call before, so this open finds it already
        // there.
        EXPECT_FALSE(created(kKey + L"\\Neuve"));
    }
}

TEST_F(RegistryTest, WritesEachKindCreatingKeysOnlyWhenAsked)
{
    EXPECT_FALSE(KeyAt(kKey + L"\\Neuve", RegistryAccess::KeyAllAccess).IsOpen());
    const RegistryKey key = KeyAt(kKey + L"\\Neuve\\Plus", RegistryAccess::KeyAllAccess, IfMissing::Create);
    ASSERT_TRUE(key.IsOpen());

    EXPECT_TRUE(key.Write(RegistryValue::String(L"Texte", L"été")));
    EXPECT_TRUE(key.Write(RegistryValue::ExpandString(L"Chemin", L"%TEMP%")));
    EXPECT_TRUE(key.Write(RegistryValue::Dword(L"Nombre", 0xFFFFFFFE)));
    // Differs from the first name only in letter case, so it replaces that value in place: three
    // values remain, and the first one now holds hiver.
    EXPECT_TRUE(key.Write(RegistryValue::String(L"TEXTE", L"hiver")));

    const std::vector<RegistryValue> values = key.Values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].type, RegistryValue::kText);
    // The terminating NUL is stored with the text: six units, twelve bytes.
    EXPECT_EQ(values[0].bytes, Utf16Bytes(std::wstring(L"hiver\0", 6)));
    EXPECT_EQ(values[1].type, RegistryValue::kExpandableText);
    EXPECT_EQ(values[1].bytes, Utf16Bytes(std::wstring(L"%TEMP%\0", 7)));
    // Numbers are stored lowest byte first, so 0xFFFFFFFE begins with FE.
    EXPECT_EQ(values[2].bytes, Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_NE(World().registry.FindKey(kKey + L"\\Neuve\\Plus"), nullptr);
}

TEST_F(RegistryTest, AReadOnlyHandleRefusesWrites)
{
    World().registry.AddKey(kKey);
    // The refusal comes back as false, not as an exception.
    EXPECT_FALSE(KeyAt(kKey, RegistryAccess::KeyRead).Write(RegistryValue::Dword(L"Nombre", 1)));
}

}  // namespace
}  // namespace platform
