#include "settings_migration/editions.h"

#include "platform/registry.h"

namespace settings_migration {

namespace {

std::wstring EditionKey(std::wstring_view year)
{
    return L"Software\\ORVE\\Fambrelune" + std::wstring(year) + L"\\";
}

}  // namespace

std::wstring FindPreviousEditionKey()
{
    const platform::TRegistry registry(platform::RegistryAccess::KeyRead);
    for (const std::wstring_view year : kPreviousEditionYears) {
        if (registry.KeyExists(EditionKey(year))) {
            return EditionKey(year);
        }
    }
    return L"";
}

std::wstring PreviousEditionYear(const std::wstring& previousEditionKey)
{
    for (const std::wstring_view year : kPreviousEditionYears) {
        if (previousEditionKey.find(year) != std::wstring::npos) {
            return std::wstring(year);
        }
    }
    return L"";
}

}  // namespace settings_migration
