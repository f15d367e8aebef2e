#include "platform/application.h"
#include "platform/exception.h"
#include "platform/win32/windows.h"
#include "settings_migration/migrate_settings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    platform::TApplication application;
    try {
        application.Initialize();
        settings_migration::MigrateSettings();
        application.Run();
    } catch (const platform::Exception& error) {
        application.ShowException(error);
    } catch (...) {
        application.ShowException();
    }
    return 0;
}
