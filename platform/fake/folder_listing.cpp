#include "platform/folder_listing.h"

#include "platform/fake/fake_world.h"

namespace platform {

struct FolderListing::State {
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
};

namespace {

std::wstring FolderOfPattern(const std::wstring& pattern)
{
    const auto nameStart = pattern.rfind(L'\\');
    return nameStart == std::wstring::npos ? L"" : pattern.substr(0, nameStart + 1);
}

}  // namespace

FolderListing::FolderListing(const std::wstring& pattern) : state_(std::make_unique<State>())
{
    fake::TheWorld().foldersListed.push_back(FolderOfPattern(pattern));
    if (fake::TheWorld().beforeListing) {
        fake::TheWorld().beforeListing(FolderOfPattern(pattern));
    }
    const fake::Node* folder = fake::TheWorld().files.Find(FolderOfPattern(pattern));
    if (!FitsPathLimit(pattern) || folder == nullptr || !folder->IsFolder() || !folder->listable) {
        return;
    }
    if (folder->parent != nullptr) {
        state_->entries.push_back({L".", DirectoryEntry::kDirectory});
        state_->entries.push_back({L"..", DirectoryEntry::kDirectory});
    }
    for (const auto& child : folder->children) {
        state_->entries.push_back({child->name, child->attributes});
    }
}

FolderListing::~FolderListing() = default;

bool FolderListing::Next(DirectoryEntry& entry)
{
    if (state_->next == state_->entries.size()) {
        return false;
    }
    entry = state_->entries[state_->next++];
    return true;
}

std::optional<FolderIdentity> IdentifyFolder(const std::wstring& folder)
{
    const fake::Node* node = fake::TheWorld().files.Find(folder);
    if (node == nullptr) {
        return std::nullopt;
    }
    return FolderIdentity{1, node->identity};
}

}  // namespace platform
