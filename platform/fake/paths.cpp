/*
 * Answers questions about paths from the shared world's file system and sets its current folder.
 */
#include "platform/paths.h"

#include "platform/fake/fake_world.h"

namespace platform {

std::optional<PathEntry> LookAt(const std::wstring& path)
{
    fake::FileSystem& files = fake::TheWorld().files;
    const fake::Node* entry = files.FindEntry(path);
    // Both lookups are needed: the entry holds a link's own attributes, while the followed path
    // shows whether the link leads anywhere.
    if (entry == nullptr || files.Find(path) == nullptr) {
        return PathEntry{true, {}};
    }
    return PathEntry{false, entry->attributes};
}

bool FileExists(const std::wstring& path)
{
    fake::TheWorld().fileTests.push_back(path);
    const fake::Node* node = fake::TheWorld().files.Find(path);
    return node != nullptr && !node->IsFolder();
}

void SetCurrentFolder(const std::wstring& folder)
{
    fake::TheWorld().files.SetCurrentFolder(folder);
}

}  // namespace platform
