#include "platform/folder_listing.h"

#include "platform/fake/fake_world.h"

namespace platform {

struct FolderListing::State {
    bool opened = false;
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
};

namespace {

// The file id a listing gives: none for a folder whose identity the system can't tell. A link's
// own, as on Windows (Wine gives its target's).
std::array<std::uint8_t, 16> ListedFileId(const fake::Node& node)
{
    std::array<std::uint8_t, 16> id{};
    for (std::size_t at = 0; at < 8 && !node.uncertainIdentity; ++at) {
        id[at] = static_cast<std::uint8_t>(node.identity >> (8 * at));
    }
    return id;
}

}  // namespace

FolderListing::FolderListing(const std::wstring& folderPath, FileIds fileIds) : state_(std::make_unique<State>())
{
    fake::World& world = fake::TheWorld();
    world.foldersListed.push_back(folderPath);
    fake::NoteLook();
    if (world.beforeListing) {
        world.beforeListing(folderPath);
    }
    const fake::Node* entry = world.files.FindEntry(folderPath);
    const fake::Node* folder = world.files.Find(folderPath);
    if (!FitsPathLimit(folderPath + L"*.*") || folder == nullptr || !folder->IsFolder() || !folder->listable ||
        !entry->listable) {
        return;
    }
    state_->opened = true;
    if (folder->parent != nullptr) {
        state_->entries.push_back({L".", {FileAttributes::kDirectory}});
        state_->entries.push_back({L"..", {FileAttributes::kDirectory}});
    }
    for (const auto& child : folder->children) {
        state_->entries.push_back({child->name, child->attributes,
                                   fileIds == FileIds::Listed ? ListedFileId(*child) : std::array<std::uint8_t, 16>{}});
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
    fake::TheWorld().foldersOpened.push_back(folder);
    fake::NoteLook();
    const fake::Node* node = fake::TheWorld().files.Find(folder);
    if (node == nullptr || node->uncertainIdentity) {
        return std::nullopt;
    }
    return FolderIdentity{nameVolume ? L"fake" : L"", ListedFileId(*node)};
}

}  // namespace platform
