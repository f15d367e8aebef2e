/*
 * Builds edition keys and probes them one by one in the table's order, newest first, so the first
 * key that exists wins, even one that holds no values.
 */
#include "settings_migration/editions.h"

#include "platform/registry.h"

namespace settings_migration {

std::wstring EditionKey(std::wstring_view year)
{
    return std::wstring(kEditionKeyStem).append(year).append(L"\\");
}

std::optional<Edition> FindPreviousEdition()
{
    const platform::TRegistry registry(platform::RegistryAccess::KeyRead);
    for (const std::wstring_view year : kPreviousEditionYears) {
        if (registry.KeyExists(EditionKey(year))) {
            return Edition{std::wstring(year), EditionKey(year)};
        }
    }
    return std::nullopt;
}

}  // namespace settings_migration
