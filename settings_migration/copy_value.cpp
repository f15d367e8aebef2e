#include "settings_migration/copy_value.h"

#include <cstdint>
#include <optional>

#include "platform/path_forms.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/whole_files.h"
#include "settings_migration/editions.h"

namespace settings_migration {

namespace {

using platform::RegistryValue;

// A plain string naming a file in the previous edition's document folder is pointed at the current
// edition's, and carried only when the document is there, copied if need be. Only a full path
// (C:\..., C:/..., \\server\share\..., //server/share/...) names a document: one whose document can't be
// told, a relative path naming whatever the current folder holds, is dropped like one whose copy
// failed.
std::optional<RegistryValue> CarriedString(const std::wstring& name, const std::wstring& text,
                                           const std::wstring& previousYear)
{
    if (text.find(L"Mes descriptifs " + previousYear) == std::wstring::npos) {
        return RegistryValue::String(name, text);
    }
    if (!platform::IsFullPath(text)) {
        return std::nullopt;
    }
    const std::wstring newText = platform::ReplaceStr(text, previousYear, kCurrentEditionYear);
    if (!platform::FileExists(newText) && platform::FileExists(text)) {
        platform::CopyFileNoReplace(text, newText);
    }
    if (!platform::FileExists(newText)) {
        return std::nullopt;
    }
    return RegistryValue::String(name, newText);
}

// The value as it is carried, by its kind; none for a kind that isn't carried or a document that
// can't be brought.
std::optional<RegistryValue> CarriedValue(const RegistryValue& value, const std::wstring& previousYear)
{
    switch (value.Kind()) {
        case platform::rdString:
            return CarriedString(value.name, value.Text(), previousYear);
        case platform::rdExpandString:
            return RegistryValue::ExpandString(value.name, value.Text());
        case platform::rdInteger:
            return RegistryValue::Dword(value.name, static_cast<std::uint32_t>(value.Integer()));
        case platform::rdBinary:
        case platform::rdUnknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

ExcludedNames::ExcludedNames()
{
    for (const std::wstring_view entry : kExcludedNameTable) {
        entries_.push_back(platform::ToAnsiCodePage(std::wstring(entry)));
    }
}

bool ExcludedNames::Contain(const std::wstring& matchPath) const
{
    // Both texts go through the ANSI code page, and letter case counts: of all the name comparisons
    // here, this one alone isn't blind to it.
    const std::string path = platform::ToAnsiCodePage(matchPath);
    for (const std::string& entry : entries_) {
        if (path.find(entry) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void CopyValue(const RegistryValue& value, const std::wstring& sourcePath, TargetKey& target, const MigrationRun& run)
{
    if (run.excludedNames.Contain(sourcePath + L"\\" + value.name)) {
        return;
    }
    // The target key comes into being for every value that passes the exclusion test, even one that
    // isn't written in the end.
    target.Open();
    // A registry link leads out of the current edition's tree: the run goes on without that key.
    if (target.IsLinkOrBelowOne() || target.Holds(value.name)) {
        return;
    }
    if (const auto carried = CarriedValue(value, run.previousEditionYear)) {
        target.Write(*carried);
    }
}

}  // namespace settings_migration
