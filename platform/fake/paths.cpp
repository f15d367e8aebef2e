#include "platform/paths.h"

#include "platform/fake/fake_world.h"
#include "platform/path_attributes.h"
#include "platform/path_forms.h"

namespace platform {

namespace {

// The path of a node below its drive, each name after a backslash; empty for the drive itself.
std::wstring PathOnDrive(const fake::Node& node)
{
    return node.parent == nullptr ? L"" : PathOnDrive(*node.parent) + L"\\" + node.name;
}

const fake::Node& DriveOf(const fake::Node& node)
{
    return node.parent == nullptr ? node : DriveOf(*node.parent);
}

}  // namespace

std::optional<PathEntry> LookAtEntry(const std::wstring& path)
{
    fake::FileSystem& files = fake::TheWorld().files;
    const fake::Node* entry = files.FindEntry(path);
    if (entry == nullptr || files.Find(path) == nullptr) {
        return PathEntry{true, {}};
    }
    return PathEntry{false, entry->attributes};
}

// As Windows: a volume without a letter has no final path by drive letter (ERROR_PATH_NOT_FOUND),
// where Wine gives one. A device name stands for each drive.
std::optional<std::wstring> FinalPathOf(const std::wstring& path, VolumeNameForm form)
{
    const fake::Node* node = fake::TheWorld().files.Find(path);
    if (node == nullptr) {
        return std::nullopt;
    }
    const std::wstring& drive = DriveOf(*node).name;
    const std::wstring onDrive = PathOnDrive(*node);
    if (form == VolumeNameForm::Device) {
        return L"\\Device\\" + drive.substr(drive.find_first_not_of(L'\\')) + (onDrive.empty() ? L"\\" : onDrive);
    }
    if (FormOf(drive) == PathForm::Volume) {
        return std::nullopt;
    }
    const std::wstring volume = FormOf(drive) == PathForm::Share ? L"\\\\?\\UNC" + drive.substr(1) : L"\\\\?\\" + drive;
    return volume + (onDrive.empty() ? L"\\" : onDrive);
}

std::wstring ListedName(const std::wstring& path)
{
    const fake::Node* entry = fake::TheWorld().files.FindEntry(path);
    return entry != nullptr && entry->parent != nullptr && entry->parent->listable ? entry->name : L"";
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
