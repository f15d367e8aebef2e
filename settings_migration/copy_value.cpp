#include "settings_migration/copy_value.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"
#include "settings_migration/editions.h"

namespace settings_migration {

namespace {

using platform::TRegistry;

// A plain string naming a file in the previous edition's document folder is pointed at the current
// edition's, and carried only when the document is there, copied if need be.
void CopyString(const std::wstring& name, const std::wstring& text, TRegistry& target, const std::wstring& previousYear)
{
    if (text.find(L"Mes descriptifs " + previousYear) == std::wstring::npos) {
        target.WriteString(name, text);
        return;
    }
    const std::wstring newText = platform::ReplaceStr(text, previousYear, kCurrentEditionYear);
    if (!platform::FileExists(newText) && platform::FileExists(text)) {
        platform::CopyFileNoReplace(text, newText);
    }
    if (platform::FileExists(newText)) {
        target.WriteString(name, newText);
    }
}

bool NameOrder(const std::wstring& left, const std::wstring& right)
{
    return platform::CompareNames(left, right) < 0;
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

bool TargetKey::Holds(const std::wstring& name)
{
    if (!open_) {
        // A key that couldn't be opened is tried again for the next value, and holds nothing.
        open_ = registry_.OpenKey(path_, true);
        if (open_ && !registry_.CreatedKey()) {
            heldNames_ = registry_.GetValueNames();
            std::sort(heldNames_.begin(), heldNames_.end(), NameOrder);
        }
    }
    return std::binary_search(heldNames_.begin(), heldNames_.end(), name, NameOrder);
}

void CopyValue(const platform::RegistryValue& value, const std::wstring& sourcePath, TargetKey& target,
               const MigrationRun& run)
{
    if (run.excludedNames.Contain(sourcePath + L"\\" + value.name)) {
        return;
    }
    if (target.Holds(value.name)) {
        return;
    }
    switch (value.Kind()) {
        case platform::rdString:
            CopyString(value.name, value.Text(), target.Registry(), run.previousEditionYear);
            break;
        case platform::rdExpandString:
            target.Registry().WriteExpandString(value.name, value.Text());
            break;
        case platform::rdInteger:
            target.Registry().WriteInteger(value.name, value.Integer());
            break;
        case platform::rdBinary:
        case platform::rdUnknown:
            break;
    }
}

}  // namespace settings_migration
