/*
 * Reads and writes INI entries by file, section and key in the shared world's store, with no file
 * text to parse.
 */
#include "platform/profile.h"

#include "platform/fake/fake_world.h"

namespace platform::profile {

std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  const std::wstring& fallback)
{
    return fake::TheWorld().iniFiles.Get(file, section, key).value_or(fallback);
}

bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    fake::World& world = fake::TheWorld();
    // Runs before the read-only test, so a hook can still change its outcome; a refused write
    // isn't counted.
    if (world.beforeIniWrite) {
        world.beforeIniWrite();
    }
    if (world.iniFiles.IsReadOnly(file)) {
        return false;
    }
    ++world.iniWrites;
    world.iniFiles.Set(file, section, key, value);
    return true;
}

void Flush(const std::wstring&)
{
    ++fake::TheWorld().iniFlushes;
}

}  // namespace platform::profile
