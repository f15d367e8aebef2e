#include "platform/files.h"

#include "platform/error_box.h"
#include "platform/fake/fake_world.h"
#include "platform/program.h"
#include "platform/shell.h"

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
    const bool taken = files.Find(to) != nullptr;
    if (!files.CopyFileNoReplace(from, to) && !taken) {
        files.Remove(to);
    }
}

void SetCurrentFolder(const std::wstring& folder)
{
    fake::TheWorld().files.SetCurrentFolder(folder);
}

std::wstring OwnProgramPath()
{
    return fake::TheWorld().ownProgramPath;
}

void OpenWithShell(const std::wstring& file, const std::wstring& folder)
{
    fake::TheWorld().shellStarts.push_back({file, folder});
}

void ShowErrorBox(const std::wstring& caption, const std::wstring& text)
{
    fake::TheWorld().errorBoxes.push_back({caption, text});
}

}  // namespace platform
