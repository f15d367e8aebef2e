/*
 * Checks the full stop that is added to an error message, then the boxes in which a TApplication
 * shows exceptions. The second test goes through Initialize and ShowException and reads the boxes
 * back, in order, from the fake world's errorBoxes.
 */
#include "platform/application.h"

#include "platform/exception.h"
#include "tests/fake_world_test.h"

namespace platform {
namespace {

class ApplicationTest : public FakeWorldTest {};

TEST_F(ApplicationTest, AppendsAFullStopOnlyAfterCharactersThatComeAfterIt)
{
    // The test is on the character's code, not on punctuation: '/' (0x2F) comes just after '.'
    // (0x2E) and gets a stop, while '-' (0x2D), the quote, '!', space and line feed come before it
    // and get none.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L""},
        {L"Echec", L"Echec."},
        {L"Echec à la définition des données pour 'Nom'", L"Echec à la définition des données pour 'Nom'"},
        {L"Fini.", L"Fini."},
        {L"Quoi !", L"Quoi !"},
        {L"Ligne\n", L"Ligne\n"},
        {L"Espace ", L"Espace "},
        {L"Tiret-", L"Tiret-"},
        {L"Barre/", L"Barre/."},
        {L"Chiffre 1", L"Chiffre 1."},
        {L"Accent é", L"Accent é."},
    };
    for (const auto& [message, shown] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(WithFullStop(message), shown);
    }
}

TEST_F(ApplicationTest, ShowsErrorsUnderTheProgramsName)
{
    World().ownProgramPath = L"C:\\Program Files\\Fambrelune 2022\\ReprisePrefs.exe";
    TApplication application;
    application.Initialize();

    application.ShowException(ERegistryException(L"Echec à l'obtention des données pour 'X'"));
    application.ShowException(Exception(L"Autre chose"));
    // Without an exception to show, a box still appears, with an empty text.
    application.ShowException();

    ASSERT_EQ(World().errorBoxes.size(), 3u);
    EXPECT_EQ(World().errorBoxes[0].caption, L"ReprisePrefs");
    EXPECT_EQ(World().errorBoxes[0].text, L"Echec à l'obtention des données pour 'X'");
    EXPECT_EQ(World().errorBoxes[1].text, L"Autre chose.");
    EXPECT_EQ(World().errorBoxes[2].caption, L"ReprisePrefs");
    EXPECT_EQ(World().errorBoxes[2].text, L"");
}

}  // namespace
}  // namespace platform
