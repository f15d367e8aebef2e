#include "settings_migration/editions.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_world.h"

namespace settings_migration {
namespace {

using platform::fake::TheWorld;

TEST(EditionsTest, ProbesTheEarlierEditionsNewestFirst)
{
    struct Case {
        std::vector<std::wstring> keys;
        std::wstring expectedYear;  // empty: no previous edition
    };
    const Case cases[] = {
        {{}, L""},
        {{L"2019", L"2016"}, L"2019"},
        {{L"2016", L"2019"}, L"2019"},
        {{L"2021", L"2006"}, L"2021"},
        {{L"2006"}, L"2006"},
        {{L"2009", L"2007"}, L"2009"},
        {{L"2007"}, L"2007"},
        // No 2008 edition kept settings, and the current edition is never a candidate.
        {{L"2008"}, L""},
        {{L"2008", L"2007"}, L"2007"},
        {{L"2022"}, L""},
        {{L"2023", L"2005"}, L""},
    };
    for (const Case& c : cases) {
        platform::fake::ResetWorld();
        for (const std::wstring& year : c.keys) {
            TheWorld().registry.AddKey(L"Software\\ORVE\\Fambrelune" + year);
        }
        const std::wstring key = FindPreviousEditionKey();

        const std::wstring expectedKey =
            c.expectedYear.empty() ? L"" : L"Software\\ORVE\\Fambrelune" + c.expectedYear + L"\\";
        EXPECT_EQ(key, expectedKey) << testing::PrintToString(c.keys);
        EXPECT_EQ(PreviousEditionYear(key), c.expectedYear) << testing::PrintToString(c.keys);
    }
}

TEST(EditionsTest, AnEditionKeyThatCantBeReadCountsAsAbsent)
{
    platform::fake::ResetWorld();
    TheWorld().registry.AddKey(L"Software\\ORVE\\Fambrelune2021").opens = false;
    TheWorld().registry.AddKey(L"Software\\ORVE\\Fambrelune2018");

    EXPECT_EQ(FindPreviousEditionKey(), L"Software\\ORVE\\Fambrelune2018\\");
}

}  // namespace
}  // namespace settings_migration
