#include "settings_migration/copy_value.h"

#include "platform/files.h"
#include "platform/text.h"
#include "settings_migration/editions.h"

namespace settings_migration {

namespace {

using platform::TRegistry;

// A plain string naming a file in the previous edition's document folder is pointed at the current
// edition's, and carried only when the document is there, copied if need be.
void CopyString(const std::wstring& name, const TRegistry& source, TRegistry& target, const std::wstring& previousYear)
{
    const std::wstring text = source.ReadString(name);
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

}  // namespace

ExcludedNames::ExcludedNames()
{
    for (const std::wstring_view entry : kExcludedNameTable) {
        entries_.push_back(platform::ToAnsiCodePage(std::wstring(entry)));
    }
}

bool ExcludedNames::Contain(const std::wstring& matchPath) const
{
    // Compared as the narrow text the names were always compared in, and the only comparison of
    // names that heeds letter case.
    const std::string path = platform::ToAnsiCodePage(matchPath);
    for (const std::string& entry : entries_) {
        if (path.find(entry) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TRegistry& KeyPair::Target()
{
    if (!targetOpen_) {
        targetOpen_ = target_.OpenKey(targetPath_, true);
    }
    return target_;
}

void CopyValue(const std::wstring& name, platform::TRegDataType kind, KeyPair& keys, const MigrationRun& run)
{
    if (run.excludedNames.Contain(keys.SourcePath() + L"\\" + name)) {
        return;
    }
    TRegistry& target = keys.Target();
    if (target.ValueExists(name)) {
        return;
    }
    const TRegistry& source = keys.Source();
    switch (kind) {
        case platform::rdString:
            CopyString(name, source, target, run.previousEditionYear);
            break;
        case platform::rdExpandString:
            target.WriteExpandString(name, source.ReadString(name));
            break;
        case platform::rdInteger:
            target.WriteInteger(name, source.ReadInteger(name));
            break;
        case platform::rdBinary:
        case platform::rdUnknown:
            break;
    }
}

}  // namespace settings_migration
