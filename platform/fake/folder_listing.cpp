#include "platform/folder_listing.h"

#include <algorithm>

#include "platform/fake/fake_world.h"

namespace platform {

struct FolderListing::State {
    bool opened = false;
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
    const std::wstring folderPath = FolderOfPattern(pattern);
    const fake::Node* folder = fake::TheWorld().files.Find(folderPath);
    const auto& refused = fake::TheWorld().refusedListings;
    if (!FitsPathLimit(pattern) || folder == nullptr || !folder->IsFolder() || !folder->listable ||
        std::find(refused.begin(), refused.end(), folderPath) != refused.end()) {
        return;
    }
    state_->opened = true;
    if (folder->parent != nullptr) {
        state_->entries.push_back({L".", DirectoryEntry::kDirectory});
        state_->entries.push_back({L"..", DirectoryEntry::kDirectory});
    }
    for (const auto& child : folder->children) {
        state_->entries.push_back({child->name, child->attributes});
    }
}

FolderListing::~FolderListing() = default;

bool FolderListing::Opened() const
{
    return state_->opened;
}

bool FolderListing::Next(DirectoryEntry& entry)
{
    if (state_->next == state_->entries.size()) {
        return false;
    }
    entry = state_->entries[state_->next++];
    return true;
}

std::optional<FolderIdentity> IdentifyFolder(const std::wstring& folder, bool nameVolume)
{
    const fake::Node* node = fake::TheWorld().files.Find(folder);
    if (node == nullptr || node->uncertainIdentity) {
        return std::nullopt;
    }
    FolderIdentity identity{nameVolume ? L"fake" : L"", {}};
    for (std::size_t at = 0; at < 8; ++at) {
        identity.file[at] = static_cast<std::uint8_t>(node->identity >> (8 * at));
    }
    return identity;
}

}  // namespace platform
