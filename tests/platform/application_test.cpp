#include "platform/application.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/fake/fake_world.h"

namespace platform {
namespace {

using fake::TheWorld;

TEST(ApplicationTest, AppendsAFullStopOnlyAfterCharactersThatComeAfterIt)
{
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
        EXPECT_EQ(WithFullStop(message), shown) << testing::PrintToString(message);
    }
}

TEST(ApplicationTest, ShowsErrorsUnderTheProgramsName)
{
    fake::ResetWorld();
    TheWorld().ownProgramPath = L"C:\\Program Files\\Fambrelune 2022\\ReprisePrefs.exe";
    TApplication application;
    application.Initialize();

    application.ShowException(ERegistryException(L"Echec à l'obtention des données pour 'X'"));
    application.ShowException(Exception(L"Autre chose"));
    application.ShowException();

    ASSERT_EQ(TheWorld().errorBoxes.size(), 3u);
    EXPECT_EQ(TheWorld().errorBoxes[0].caption, L"ReprisePrefs");
    EXPECT_EQ(TheWorld().errorBoxes[0].text, L"Echec à l'obtention des données pour 'X'");
    EXPECT_EQ(TheWorld().errorBoxes[1].text, L"Autre chose.");
    EXPECT_EQ(TheWorld().errorBoxes[2].caption, L"ReprisePrefs");
    EXPECT_EQ(TheWorld().errorBoxes[2].text, L"");
}

}  // namespace
}  // namespace platform
