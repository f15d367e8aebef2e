#include "platform/paths.h"

#include "platform/path_attributes.h"
#include "platform/path_forms.h"

namespace platform {

namespace {

// Wine reports a link to a file as a plain file. Where the file really is tells it apart: a link
// leads to a name other than its own in its own folder. Letter case counts: a link may lead to
// "fambrelune.INI" beside it. Final paths are asked with the drive letter first (Wine gives no
// device form on some mounts), then naming the volume by its device, which every volume has
// (Windows gives no drive-letter form on a volume without one). Where the system gives neither
// (Windows on some shares), the attributes, which show no reparse point, are taken at their word.
// None when the folder can't list the file.
std::optional<bool> LeadsElsewhere(const std::wstring& path)
{
    const auto nameStart = path.find_last_of(L"\\/");
    const std::wstring name = ListedName(path);
    if (nameStart == std::wstring::npos || name.empty()) {
        return std::nullopt;
    }
    for (const VolumeNameForm form : {VolumeNameForm::DriveLetter, VolumeNameForm::Device}) {
        const std::optional<std::wstring> filePath = FinalPathOf(path, form);
        const std::optional<std::wstring> folderPath = FinalPathOf(path.substr(0, nameStart + 1), form);
        if (filePath && folderPath) {
            return *filePath != WithTrailingBackslash(*folderPath) + name;
        }
    }
    return false;
}

}  // namespace

std::optional<PathEntry> LookAt(const std::wstring& path)
{
    const std::optional<PathEntry> entry = LookAtEntry(path);
    if (!entry || entry->missing ||
        entry->attributes.HasAny(FileAttributes::kDirectory | FileAttributes::kReparsePoint)) {
        return entry;
    }
    const std::optional<bool> elsewhere = LeadsElsewhere(path);
    if (!elsewhere) {
        return std::nullopt;
    }
    if (*elsewhere) {
        return PathEntry{false, {entry->attributes.mask | FileAttributes::kReparsePoint}};
    }
    return entry;
}

bool FileExists(const std::wstring& path)
{
    const std::optional<FileAttributes> entry = EntryAttributes(path);
    if (!entry || !entry->IsReparsePoint()) {
        return entry && !entry->IsDirectory();
    }
    // A link's own attributes say nothing of what it leads to, which may be a folder or nothing at
    // all; only a path that is no link is answered in one call.
    const std::optional<FileAttributes> target = TargetAttributes(path);
    return target && !target->IsDirectory();
}

}  // namespace platform
