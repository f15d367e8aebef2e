#include "platform/folder_listing.h"

#include "platform/fake/fake_world.h"
#include "platform/listing_fallback.h"

namespace platform {

struct FolderListing::State {
    std::optional<ListingFailure> failure;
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
        // Lowest byte first: identity 0x0102 gives 02 01 and then zeros. The last eight bytes stay
        // zero.
        id[at] = static_cast<std::uint8_t>(node.identity >> (8 * at));
    }
    return id;
}

std::optional<ListingFailure> FailureOf(const std::wstring& folderPath)
{
    fake::FileSystem& files = fake::TheWorld().files;
    const fake::Node* entry = files.FindEntry(folderPath);
    const fake::Node* folder = files.Find(folderPath);
    if (folder == nullptr || !folder->IsFolder()) {
        return ListingFailure::NoSuchFolder;
    }
    if (!folder->listable || !entry->listable) {
        return ListingFailure::Refused;
    }
    return std::nullopt;
}

// Whether a listing with ids the world refuses leads the Win32 listing on to the next one.
bool PassesOn(std::uint32_t refusal)
{
    return refusal != 0 && WorthListingWithoutThoseIds(refusal);
}

}  // namespace

FolderListing::FolderListing(const std::wstring& folderPath, FileIds fileIds) : state_(std::make_unique<State>())
{
    // The pattern's length is tested before any call to the system.
    if (!FitsPathLimit(folderPath + L"*.*")) {
        state_->failure = ListingFailure::TooLong;
        return;
    }
    fake::World& world = fake::TheWorld();
    world.foldersListed.push_back(folderPath);
    fake::NoteLook();
    if (world.beforeListing) {
        world.beforeListing(folderPath);
    }
    state_->failure = FailureOf(folderPath);
    if (state_->failure) {
        return;
    }
    // The 128-bit ids, the 64-bit ones, then none, as the refusals of each leave.
    const bool withIds =
        fileIds == FileIds::Listed && !(PassesOn(world.longIdListingRefusal) && PassesOn(world.idListingRefusal));
    const std::uint32_t fastRefusal = world.fastListingRefusal;
    if (!withIds && fastRefusal != 0 && !WorthListingPlainly(fastRefusal)) {
        state_->failure = ListingFailureOf(fastRefusal);
        return;
    }
    for (const auto& child : world.files.Find(folderPath)->children) {
        state_->entries.push_back(
            {child->name, child->attributes, withIds ? ListedFileId(*child) : std::array<std::uint8_t, 16>{}});
    }
}

FolderListing::~FolderListing() = default;

std::optional<ListingFailure> FolderListing::Failure() const
{
    return state_->failure;
}

bool FolderListing::Next(DirectoryEntry& entry)
{
    // A folder that didn't open has no entries, so the first call already ends here.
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
