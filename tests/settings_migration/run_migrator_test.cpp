/*
 * Checks that RunMigrator() turns a failure during the migration into one error box and still
 * returns zero. Each case builds a fresh fake world, makes the registry throw in the middle of the
 * run, and reads the box's caption and text.
 */
#include "settings_migration/run_migrator.h"

#include <functional>
#include <new>

#include "platform/exception.h"
#include "tests/fake_world_test.h"

namespace settings_migration {
namespace {

class RunMigratorTest : public FakeWorldTest {};

TEST_F(RunMigratorTest, ShowsEachFailureInTheFrameworksBoxAndEndsWithZero)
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
        SCOPED_TRACE(c.kind);
        platform::fake::ResetWorld();
        // The expected caption is this file's name without folder or extension.
        World().ownProgramPath = L"C:\\Program Files\\Fambrelune 2022\\ReprisePrefs.exe";
        World().registry.SetValue(L"Software\\ORVE\\Fambrelune2021\\Options",
                                  platform::RegistryValue::String(L"Langue", L"fr"));
        // Throwing from the listing hook makes the failure come from inside the migration. The
        // 2021 value above gives the run an edition to list.
        World().registry.afterSubkeysListed = [&](const std::wstring&) { c.fail(); };

        EXPECT_EQ(RunMigrator(), 0);

        ASSERT_EQ(World().errorBoxes.size(), 1u);
        EXPECT_EQ(World().errorBoxes[0].caption, L"ReprisePrefs");
        EXPECT_EQ(World().errorBoxes[0].text, c.text);
    }
}

}  // namespace
}  // namespace settings_migration
