/*
 * Seeds edition keys in a fake registry and checks which one FindPreviousEdition picks, by its
 * year and its full key path.
 */
#include "settings_migration/editions.h"

#include "tests/fake_world_test.h"

namespace settings_migration {
namespace {

class EditionsTest : public FakeWorldTest {};

TEST_F(EditionsTest, ProbesTheEarlierEditionsNewestFirst)
{
    struct Case {
        std::vector<std::wstring> keys;
        std::wstring expectedYear;  // empty: no previous edition
    };
    // The pair 2019 and 2016 appears in both orders because the newest must win however the keys
    // were added. In the last case 2023 is later than the current edition and 2005 earlier than
    // any accepted here, so nothing is found.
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
        SCOPED_TRACE(testing::PrintToString(c.keys));
        platform::fake::ResetWorld();
        for (const std::wstring& year : c.keys) {
            World().registry.AddKey(L"Software\\ORVE\\Fambrelune" + year);
        }
        const auto previous = FindPreviousEdition();

        // Stops the test on a mismatch, so the year and key are compared only when an edition was
        // expected.
        ASSERT_EQ(previous.has_value(), !c.expectedYear.empty());
        if (previous) {
            EXPECT_EQ(previous->year, c.expectedYear);
            // The path ends in a backslash, ready for a subkey.
            EXPECT_EQ(previous->key, L"Software\\ORVE\\Fambrelune" + c.expectedYear + L"\\");
        }
    }
}

TEST_F(EditionsTest, AnEditionKeyThatCantBeReadCountsAsAbsent)
{
    // The key exists but won't open; the search must go on to 2018.
    World().registry.AddKey(L"Software\\ORVE\\Fambrelune2021").opens = false;
    World().registry.AddKey(L"Software\\ORVE\\Fambrelune2018");

    EXPECT_EQ(FindPreviousEdition()->key, L"Software\\ORVE\\Fambrelune2018\\");
}

}  // namespace
}  // namespace settings_migration
