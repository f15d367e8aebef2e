/*
 * Answers file tests, copies and folder changes from the shared world's file system, logging each
 * path tested.
 */
#include "platform/files.h"

#include "platform/fake/fake_world.h"

namespace platform {

bool FileExists(const std::wstring& path)
{
    fake::TheWorld().fileTests.push_back(path);
    const fake::Node* node = fake::TheWorld().files.Find(path);
    return node != nullptr && !node->IsFolder();
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    fake::FileSystem& files = fake::TheWorld().files;
    // Noted before the copy, so that a failed one removes only what it left behind, not something
    // that already stood at `to`.
    const bool taken = files.Find(to) != nullptr;
    if (!files.CopyFileNoReplace(from, to) && !taken) {
        files.Remove(to);
    }
}

void SetCurrentFolder(const std::wstring& folder)
{
    fake::TheWorld().files.SetCurrentFolder(folder);
}

}  // namespace platform
