#include "platform/paths.h"

#include "platform/fake/fake_world.h"
#include "platform/path_attributes.h"

namespace platform {

std::optional<PathEntry> LookAt(const std::wstring& path)
{
    fake::FileSystem& files = fake::TheWorld().files;
    const fake::Node* entry = files.FindEntry(path);
    if (entry == nullptr || files.Find(path) == nullptr) {
        return PathEntry{true, {}};
    }
    return PathEntry{false, entry->attributes};
}

// As Windows' GetFileAttributesW: a link's own attributes, whatever it leads to. Wine's differ: it
// reports what a link to a file leads to, and nothing for a dangling one.
std::optional<FileAttributes> EntryAttributes(const std::wstring& path)
{
    fake::TheWorld().fileTests.push_back(path);
    fake::NoteLook();
    const fake::Node* entry = fake::TheWorld().files.FindEntry(path);
    return entry != nullptr ? std::optional(entry->attributes) : std::nullopt;
}

// The open follows each link, checking its own access rules as it ends the path, and its target's.
std::optional<FileAttributes> TargetAttributes(const std::wstring& path)
{
    const fake::Node* node = fake::TheWorld().files.FindEntry(path);
    for (; node != nullptr && node->listable; node = node->linkTarget) {
        if (!node->IsLink()) {
            return node->attributes;
        }
    }
    return std::nullopt;
}

void SetCurrentFolder(const std::wstring& folder)
{
    fake::TheWorld().files.SetCurrentFolder(folder);
}

}  // namespace platform
