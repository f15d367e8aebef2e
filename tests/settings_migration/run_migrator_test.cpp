#include "settings_migration/run_migrator.h"

#include <functional>
#include <new>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/fake/fake_world.h"

namespace settings_migration {
namespace {

using platform::fake::TheWorld;

TEST(RunMigratorTest, ShowsEachFailureInTheFrameworksBoxAndEndsWithZero)
{
    struct Case {
        std::string kind;
        std::function<void()> fail;
        std::wstring text;
    };
    const Case cases[] = {
        {"registry error", [] { throw platform::ERegistryException(L"Echec à l'obtention des données pour 'X'"); },
         L"Echec à l'obtention des données pour 'X'"},
        // The framework's own error, so its message gets the full stop.
        {"out of memory", [] { throw std::bad_alloc(); }, L"Mémoire insuffisante."},
        {"any other kind", [] { throw 42; }, L""},
    };
    for (const Case& c : cases) {
        platform::fake::ResetWorld();
        TheWorld().ownProgramPath = L"C:\\Program Files\\Fambrelune 2022\\ReprisePrefs.exe";
        TheWorld().registry.SetString(L"Software\\ORVE\\Fambrelune2021\\Options", L"Langue", L"fr");
        TheWorld().registry.afterSubkeysListed = [&](const std::wstring&) { c.fail(); };

        EXPECT_EQ(RunMigrator(), 0) << c.kind;

        ASSERT_EQ(TheWorld().errorBoxes.size(), 1u) << c.kind;
        EXPECT_EQ(TheWorld().errorBoxes[0].caption, L"ReprisePrefs") << c.kind;
        EXPECT_EQ(TheWorld().errorBoxes[0].text, c.text) << c.kind;
    }
}

}  // namespace
}  // namespace settings_migration
