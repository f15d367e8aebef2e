#include "platform/paths.h"

#include "platform/path_attributes.h"

namespace platform {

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
