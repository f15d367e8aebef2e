#include "platform/registry.h"

#include "platform/exception.h"
#include "tests/fake_world_test.h"

namespace platform {
namespace {

const std::wstring kKey = L"Software\\Essai";

std::vector<std::byte> Bytes(std::initializer_list<unsigned> values)
{
    std::vector<std::byte> bytes;
    for (const unsigned value : values) {
        bytes.push_back(static_cast<std::byte>(value));
    }
    return bytes;
}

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
    TRegistry OpenedOn(const std::wstring& path, RegistryAccess access = RegistryAccess::KeyRead)
    {
        TRegistry registry(access);
        EXPECT_TRUE(registry.OpenKey(path, false));
        return registry;
    }
};

TEST_F(RegistryTest, ReadsTextUpToItsFirstNulWhateverItsShape)
{
    struct Case {
        std::string shape;
        std::uint32_t type;
        std::vector<std::byte> data;
        std::wstring text;
    };
    std::vector<std::byte> noNul = Utf16Bytes(L"abc");
    std::vector<std::byte> oddCount = Utf16Bytes(L"abc");
    oddCount.push_back(std::byte{'d'});
    std::vector<std::byte> innerNul = Utf16Bytes(std::wstring(L"avant\0après", 11));
    const std::wstring large(1 << 19, L'x');
    const Case cases[] = {
        {"terminated", RegistryValue::kText, Utf16Bytes(std::wstring(L"abc\0", 4)), L"abc"},
        {"no terminating NUL", RegistryValue::kText, noNul, L"abc"},
        {"odd number of bytes", RegistryValue::kText, oddCount, L"abc"},
        {"NUL inside", RegistryValue::kText, innerNul, L"avant"},
        {"expandable", RegistryValue::kExpandableText, Utf16Bytes(L"%TEMP%\\x"), L"%TEMP%\\x"},
        {"empty", RegistryValue::kText, {}, L""},
        {"a single byte", RegistryValue::kText, Bytes({'a'}), L""},
        {"a lone NUL", RegistryValue::kText, Bytes({0, 0}), L""},
        {"accents", RegistryValue::kText, Utf16Bytes(L"Fambrélune"), L"Fambrélune"},
        {"one megabyte", RegistryValue::kText, Utf16Bytes(large), large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        World().registry.SetValue(kKey, {L"Texte", c.type, c.data});

        EXPECT_EQ(OpenedOn(kKey).ReadString(L"Texte"), c.text);
    }
}

TEST_F(RegistryTest, ReadsTextAsEmptyWhenThereIsNone)
{
    World().registry.AddKey(kKey);
    EXPECT_EQ(OpenedOn(kKey).ReadString(L"Absente"), L"");
    EXPECT_EQ(TRegistry(RegistryAccess::KeyRead).ReadString(L"Absente"), L"");
}

TEST_F(RegistryTest, ReportsDataItCantReadAsTheFrameworkDoes)
{
    auto& registry = World().registry;
    registry.SetValue(kKey, {L"Court", RegistryValue::kDword, Bytes({1, 2})});
    registry.SetValue(kKey, {L"Binaire", RegistryValue::kBinary, Bytes({1, 2, 3, 4})});
    registry.SetValue(kKey, RegistryValue::Dword(L"Nombre", 1));
    const TRegistry opened = OpenedOn(kKey);
    const TRegistry closed(RegistryAccess::KeyRead);

    EXPECT_EQ(MessageOf([&] { opened.ReadInteger(L"Absent"); }), L"Echec à l'obtention des données pour 'Absent'");
    EXPECT_EQ(MessageOf([&] { closed.ReadInteger(L"Nombre"); }), L"Echec à l'obtention des données pour 'Nombre'");
    EXPECT_EQ(MessageOf([&] { opened.ReadInteger(L"Court"); }), L"Echec à l'obtention des données pour 'Court'");
    EXPECT_EQ(MessageOf([&] { opened.ReadInteger(L"Binaire"); }), L"Type de données incorrect pour 'Binaire'");
    EXPECT_EQ(MessageOf([&] { opened.ReadString(L"Nombre"); }), L"Type de données incorrect pour 'Nombre'");
}

TEST_F(RegistryTest, ReadsSignedIntegers)
{
    World().registry.SetValue(kKey, RegistryValue::Dword(L"Negatif", 0xFFFFFFFF));
    World().registry.SetValue(kKey, RegistryValue::Dword(L"Grand", 0x7FFFFFFF));
    const TRegistry opened = OpenedOn(kKey);
    EXPECT_EQ(opened.ReadInteger(L"Negatif"), -1);
    EXPECT_EQ(opened.ReadInteger(L"Grand"), 0x7FFFFFFF);
}

TEST_F(RegistryTest, TellsTheKindOfEachValue)
{
    struct Case {
        std::uint32_t type;
        std::size_t size;
        TRegDataType kind;
    };
    using V = RegistryValue;
    const std::uint32_t unknownToTheRegistry = 0x12345678;
    const Case cases[] = {
        {V::kNone, 0, rdUnknown},      {V::kText, 2, rdString},   {V::kExpandableText, 2, rdExpandString},
        {V::kBinary, 5, rdBinary},     {V::kDword, 4, rdInteger}, {V::kDword, 2, rdUnknown},
        {V::kDword, 8, rdUnknown},     {V::kDword, 0, rdUnknown}, {V::kLink, 4, rdUnknown},
        {V::kMultiText, 4, rdUnknown}, {V::kQword, 8, rdUnknown}, {unknownToTheRegistry, 1, rdUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.size) + " bytes");
        World().registry.SetValue(kKey, {L"V", c.type, std::vector<std::byte>(c.size)});
        EXPECT_EQ(OpenedOn(kKey).GetDataType(L"V"), c.kind);
    }
    EXPECT_EQ(OpenedOn(kKey).GetDataType(L"Absente"), rdUnknown);
}

TEST_F(RegistryTest, ComparesNamesWithoutRegardToLetterCase)
{
    World().registry.SetValue(kKey + L"\\Sous", RegistryValue::String(L"Valeur", L"x"));
    TRegistry registry(RegistryAccess::KeyRead);

    EXPECT_TRUE(registry.KeyExists(L"SOFTWARE\\essai\\SOUS\\"));
    ASSERT_TRUE(registry.OpenKey(L"software\\ESSAI\\sous\\", false));
    EXPECT_TRUE(registry.ValueExists(L"VALEUR"));
    EXPECT_EQ(registry.ReadString(L"valeur"), L"x");
}

TEST_F(RegistryTest, AFailedOpenLeavesNoKeyOpen)
{
    World().registry.SetValue(kKey, RegistryValue::String(L"Valeur", L"x"));
    World().registry.AddKey(kKey + L"\\Sous");
    TRegistry registry(RegistryAccess::KeyAllAccess);
    ASSERT_TRUE(registry.OpenKey(kKey, false));

    EXPECT_FALSE(registry.OpenKey(kKey + L"\\Absente", false));

    EXPECT_TRUE(registry.GetKeyNames().empty());
    EXPECT_TRUE(registry.GetValueNames().empty());
    EXPECT_FALSE(registry.ValueExists(L"Valeur"));
    EXPECT_EQ(MessageOf([&] { registry.WriteString(L"Valeur", L"y"); }),
              L"Echec à la définition des données pour 'Valeur'");
}

TEST_F(RegistryTest, OpensThroughRegistryLinksUnlessTheKeyItselfIsOne)
{
    auto& registry = World().registry;
    registry.SetValue(kKey + L"\\Cible", RegistryValue::String(L"Valeur", L"x"));
    registry.AddLink(kKey + L"\\Lien", kKey + L"\\Cible");
    registry.AddLink(kKey + L"\\Soi", kKey + L"\\Soi");
    registry.AddLink(kKey + L"\\Nulle", kKey + L"\\Absente");
    struct Case {
        std::wstring path;
        bool opens;
        bool opensUnlessLink;
    };
    const Case cases[] = {
        {L"Cible", true, true}, {L"Lien", true, false},   {L"Lien\\", true, false},
        {L"Soi", false, false}, {L"Nulle", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TRegistry followed(RegistryAccess::KeyRead);
        TRegistry unlessLink(RegistryAccess::KeyRead);
        TRegistry asItself(RegistryAccess::KeyAllAccess);

        EXPECT_EQ(followed.OpenKey(kKey + L"\\" + c.path, false), c.opens);
        EXPECT_EQ(unlessLink.OpenKeyUnlessLink(kKey + L"\\" + c.path), c.opensUnlessLink);
        EXPECT_EQ(followed.ReadString(L"Valeur"), c.opens ? L"x" : L"");
        ASSERT_TRUE(asItself.CreateKeyAsItself(kKey + L"\\" + c.path));
        EXPECT_EQ(asItself.CurrentKeyIsLink(), !c.opensUnlessLink);
        EXPECT_FALSE(asItself.CreatedKey());
    }
    EXPECT_EQ(registry.FindKey(kKey + L"\\Absente"), nullptr);
    // A link on the way to a key is followed all the same.
    registry.AddKey(kKey + L"\\Cible\\Sous");
    EXPECT_TRUE(TRegistry(RegistryAccess::KeyRead).OpenKeyUnlessLink(kKey + L"\\Lien\\Sous"));
}

TEST_F(RegistryTest, CreatesKeysBelowAnOpenKey)
{
    World().registry.AddKey(kKey + L"\\Base\\Deja");
    TRegistry base(RegistryAccess::KeyAllAccess);
    ASSERT_TRUE(base.CreateKeyAsItself(kKey + L"\\Base"));
    EXPECT_FALSE(base.CreatedKey());
    TRegistry below(RegistryAccess::KeyAllAccess);

    ASSERT_TRUE(below.CreateKeyAsItself(base, L"Neuve\\Plus"));
    EXPECT_TRUE(below.CreatedKey());
    below.WriteInteger(L"Nombre", 1);
    EXPECT_NE(World().registry.FindKey(kKey + L"\\Base\\Neuve\\Plus")->FindValue(L"Nombre"), nullptr);
    ASSERT_TRUE(below.CreateKeyAsItself(base, L"Deja"));
    EXPECT_FALSE(below.CreatedKey());
    EXPECT_FALSE(below.CreateKeyAsItself(TRegistry(RegistryAccess::KeyAllAccess), L"Neuve"));
}

TEST_F(RegistryTest, ListsNamesInRegistryOrderWithTheDefaultValueAsEmpty)
{
    auto& registry = World().registry;
    const std::wstring longName(16383, L'n');
    const std::wstring longKey(255, L'k');
    registry.SetValue(kKey, RegistryValue::String(L"Zeta", L""));
    registry.SetValue(kKey, RegistryValue::String(L"", L"défaut"));
    registry.SetValue(kKey, RegistryValue::String(longName, L""));
    registry.AddKey(kKey + L"\\B");
    registry.AddKey(kKey + L"\\" + longKey);
    const TRegistry opened = OpenedOn(kKey);

    EXPECT_EQ(opened.GetValueNames(), (TStringList{L"Zeta", L"", longName}));
    EXPECT_EQ(opened.GetKeyNames(), (TStringList{L"B", longKey}));
    EXPECT_EQ(opened.ReadString(L""), L"défaut");
}

TEST_F(RegistryTest, ListsValuesWithTheirDataAsTheyReadOneByOne)
{
    auto& registry = World().registry;
    std::vector<std::byte> oddCount = Utf16Bytes(L"abc");
    oddCount.push_back(std::byte{'d'});
    registry.SetValue(kKey, {L"Impair", RegistryValue::kText, oddCount});
    registry.SetValue(kKey, RegistryValue::ExpandString(L"Chemin", L"%TEMP%"));
    registry.SetValue(kKey, RegistryValue::Dword(L"Nombre", 0xFFFFFFFE));
    registry.SetValue(kKey, {L"Court", RegistryValue::kDword, Bytes({1, 2})});
    registry.SetValue(kKey, {L"Bloc", RegistryValue::kBinary, Bytes({1})});
    const TRegistry opened = OpenedOn(kKey);

    const std::vector<RegistryValue> values = opened.GetValues();

    ASSERT_EQ(values.size(), 5u);
    for (const RegistryValue& value : values) {
        SCOPED_TRACE(value.name);
        EXPECT_EQ(value.Kind(), opened.GetDataType(value.name));
    }
    EXPECT_EQ(values[0].Text(), opened.ReadString(L"Impair"));
    EXPECT_EQ(values[1].Text(), L"%TEMP%");
    EXPECT_EQ(values[2].Integer(), -2);
    EXPECT_EQ(MessageOf([&] { values[3].Integer(); }), L"Echec à l'obtention des données pour 'Court'");
    EXPECT_EQ(MessageOf([&] { values[4].Text(); }), L"Type de données incorrect pour 'Bloc'");
    EXPECT_TRUE(TRegistry(RegistryAccess::KeyRead).GetValues().empty());
}

TEST_F(RegistryTest, TellsWhetherOpeningCreatedTheKey)
{
    World().registry.AddKey(kKey);
    TRegistry registry(RegistryAccess::KeyAllAccess);

    ASSERT_TRUE(registry.OpenKey(kKey, true));
    EXPECT_FALSE(registry.CreatedKey());
    ASSERT_TRUE(registry.OpenKey(kKey + L"\\Neuve\\Plus", true));
    EXPECT_TRUE(registry.CreatedKey());
    ASSERT_TRUE(registry.OpenKey(kKey + L"\\Neuve", true));
    EXPECT_FALSE(registry.CreatedKey());
}

TEST_F(RegistryTest, WritesEachKindCreatingKeysOnlyWhenAsked)
{
    TRegistry registry(RegistryAccess::KeyAllAccess);
    EXPECT_FALSE(registry.OpenKey(kKey + L"\\Neuve", false));
    ASSERT_TRUE(registry.OpenKey(kKey + L"\\Neuve\\Plus\\", true));

    registry.WriteString(L"Texte", L"été");
    registry.WriteExpandString(L"Chemin", L"%TEMP%");
    registry.WriteInteger(L"Nombre", -2);
    registry.WriteString(L"Texte", L"hiver");

    EXPECT_EQ(registry.GetDataType(L"Texte"), rdString);
    EXPECT_EQ(registry.ReadString(L"Texte"), L"hiver");
    EXPECT_EQ(registry.GetDataType(L"Chemin"), rdExpandString);
    EXPECT_EQ(registry.ReadString(L"Chemin"), L"%TEMP%");
    EXPECT_EQ(registry.ReadInteger(L"Nombre"), -2);
    const auto* stored = World().registry.FindKey(kKey + L"\\Neuve\\Plus")->FindValue(L"Texte");
    EXPECT_EQ(stored->bytes, Utf16Bytes(std::wstring(L"hiver\0", 6)));
}

TEST_F(RegistryTest, AReadOnlyHandleRefusesWrites)
{
    World().registry.AddKey(kKey);
    TRegistry registry = OpenedOn(kKey);
    EXPECT_EQ(MessageOf([&] { registry.WriteInteger(L"Nombre", 1); }),
              L"Echec à la définition des données pour 'Nombre'");
}

}  // namespace
}  // namespace platform
