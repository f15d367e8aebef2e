#include "platform/whole_files.h"

#include "platform/fake/fake_world.h"

namespace platform {

namespace {

fake::FileSystem& Files()
{
    return fake::TheWorld().files;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::wstring& path)
{
    const fake::Node* file = Files().Find(path);
    if (file == nullptr || file->IsFolder() || file->locked) {
        return std::nullopt;
    }
    return file->content;
}

Creation CreateNewFile(const std::wstring& path, const std::string& bytes, FileAttributes attributes)
{
    if (Files().FindEntry(path) != nullptr) {
        return Creation::kNameTaken;
    }
    return Files().CreateNew(path, bytes, attributes) != nullptr ? Creation::kCreated : Creation::kFailed;
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    const bool taken = Files().Find(to) != nullptr;
    if (!Files().CopyFileNoReplace(from, to) && !taken) {
        Files().Remove(to);
    }
}

bool ReplaceFileKeepingAttributes(const std::wstring& file, const std::wstring& replacement)
{
    fake::Node* replaced = Files().FindEntry(file);
    fake::Node* copy = Files().FindEntry(replacement);
    if (copy == nullptr || copy->locked) {
        return false;
    }
    // What a swap left half-way looks like: the replacement alone, which takes the name.
    if (replaced == nullptr) {
        Files().MoveTo(replacement, file);
        return true;
    }
    if (replaced->locked || replaced->attributes.HasAny(FileAttributes::kReadOnly)) {
        return false;
    }
    // Wine's way: a link's target is deleted and the link itself replaced.
    if (replaced->IsLink()) {
        Files().Delete(file);
    } else {
        copy->attributes = replaced->attributes;
    }
    Files().MoveOver(replacement, file);
    return true;
}

bool MoveToFreeName(const std::wstring& from, const std::wstring& to)
{
    if (Files().FindEntry(to) != nullptr || Files().FindEntry(from) == nullptr) {
        return false;
    }
    Files().MoveTo(from, to);
    return true;
}

bool DeleteFileNotThroughLink(const std::wstring& path)
{
    const fake::Node* entry = Files().FindEntry(path);
    if (entry == nullptr || entry->IsFolder() || entry->IsLink() || entry->locked) {
        return false;
    }
    Files().Delete(path);
    return true;
}

}  // namespace platform
