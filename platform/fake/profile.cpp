#include "platform/profile.h"

#include "platform/fake/fake_world.h"

namespace platform::profile {

std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  const std::wstring& fallback)
{
    auto& files = fake::TheWorld().iniFiles;
    const auto content = files.find(fake::Folded(file));
    if (content == files.end()) {
        return fallback;
    }
    const auto entries = content->second.sections.find(fake::Folded(section));
    if (entries == content->second.sections.end()) {
        return fallback;
    }
    const auto entry = entries->second.find(fake::Folded(key));
    return entry == entries->second.end() ? fallback : entry->second;
}

bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    fake::IniFileContent& content = fake::TheWorld().iniFiles[fake::Folded(file)];
    if (!content.writable) {
        return false;
    }
    ++fake::TheWorld().iniWrites;
    content.sections[fake::Folded(section)][fake::Folded(key)] = value;
    return true;
}

void Flush(const std::wstring&)
{
    ++fake::TheWorld().iniFlushes;
}

}  // namespace platform::profile
