#include "settings_migration/run_migrator.h"

#include <new>

#include "platform/application.h"
#include "platform/exception.h"
#include "settings_migration/migrate_settings.h"

namespace settings_migration {

int RunMigrator()
{
    platform::TApplication application;
    try {
        application.Initialize();
        MigrateSettings();
        application.Run();
    } catch (const platform::Exception& error) {
        application.ShowException(error);
    } catch (const std::bad_alloc&) {
        // Where the framework runs out of memory, it raises its own error, shown like any other.
        application.ShowException(platform::EOutOfMemory());
    } catch (...) {
        application.ShowException();
    }
    return 0;
}

}  // namespace settings_migration
