/*
 * Decides for each folder a tree search meets whether to go in, and remembers how earlier searches
 * ended. Enter pushes an admitted folder on path_ and the matching Leave pops it, so path_ mirrors
 * the search's recursion and its back is the parent of the folder asked about; EnterRoot must come
 * first. The first reparse point makes IdentifyPath give keys to the folders already on the path.
 * From then on seen_ settles the folders that have a key, and a count limits the links that have
 * none.
 */
#include "launcher/search_guard.h"

#include <algorithm>
#include <cstring>

#include "platform/folder_listing.h"

namespace launcher {

namespace {

std::uint16_t ShortLength(std::size_t length)
{
    // A length of 70000 is kept as 65535; a plain cast would wrap it to 4464 and make later,
    // shorter paths look too long to be worth a search.
    return static_cast<std::uint16_t>(std::min<std::size_t>(length, UINT16_MAX));
}

}  // namespace

std::size_t SearchGuard::SeenFolders::KeyHash::operator()(const Key& key) const noexcept
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, key.file.data(), sizeof low);
    std::memcpy(&high, key.file.data() + sizeof low, sizeof high);
    const std::uint64_t mixed = (low * 0x9E3779B97F4A7C15u) ^ (high * 0xC2B2AE3D27D4EB4Fu) ^ key.volume;
    // The low bits of a product depend only on the low bits of its factors; the shift brings
    // higher bits down, so that ids differing high up still spread over the table.
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

SearchGuard::Admission SearchGuard::SeenFolders::Admit(const Key& key, std::size_t pathLength)
{
    const auto [seen, isNew] = records_.try_emplace(key, Record{ShortLength(pathLength), State::OnCurrentPath});
    if (isNew) {
        return Admission::Search;
    }
    if (seen->second.state != State::CutShort) {
        return Admission::SkipSearched;
    }
    // A folder cut short by a path of 200 characters is skipped by one of 200 or 230, and searched
    // again by one of 150, whose length then replaces the 200.
    if (pathLength >= seen->second.pathLength) {
        return Admission::SkipCutShort;
    }
    seen->second = {ShortLength(pathLength), State::OnCurrentPath};
    return Admission::Search;
}

void SearchGuard::SeenFolders::Searched(const Key& key, VisitEnd end, bool throughLink)
{
    switch (end) {
        case VisitEnd::Complete:
            records_[key].state = State::Complete;
            break;
        case VisitEnd::CutShort:
            records_[key].state = State::CutShort;
            break;
        case VisitEnd::NotListed:
            if (throughLink) {
                records_.erase(key);
            } else {
                records_[key].state = State::Complete;
            }
            break;
        case VisitEnd::Found:
            break;
    }
}

void SearchGuard::EnterRoot(const std::wstring& root)
{
    path_.push_back({root.size(), {}});
}

SearchGuard::Admission SearchGuard::Enter(const std::wstring& folder, const platform::DirectoryEntry& entry)
{
    const bool throughLink = entry.attributes.IsReparsePoint();
    if (!identifying_) {
        if (!throughLink) {
            path_.push_back({folder.size(), entry.fileId});
            return Admission::Search;
        }
        // The link isn't on path_ yet: only its ancestors are identified here, and the back of
        // path_ is its parent, whose volume KeyOf takes next.
        IdentifyPath(folder);
    }
    const std::optional<Key> key = KeyOf(folder, entry.fileId, throughLink, path_.back().volume);
    if (key) {
        const Admission admission = seen_.Admit(*key, folder.size());
        if (admission != Admission::Search) {
            return admission;
        }
    }
    const bool uncertainThroughLink = !key && throughLink;
    if (uncertainThroughLink) {
        // Left out on this path only, as if cut short: another path may search it.
        if (uncertainThroughLinks_ == kUncertainThroughLinksOnPath) {
            return Admission::SkipCutShort;
        }
        ++uncertainThroughLinks_;
    }
    path_.push_back({folder.size(), entry.fileId, throughLink, key ? std::optional(key->volume) : std::nullopt, key,
                     uncertainThroughLink});
    return Admission::Search;
}

SearchGuard::VisitEnd SearchGuard::Leave(VisitEnd end)
{
    // Copied, since pop_back destroys the element.
    const FolderOnPath left = path_.back();
    path_.pop_back();
    if (left.uncertainThroughLink) {
        --uncertainThroughLinks_;
    }
    if (left.key) {
        seen_.Searched(*left.key, end, left.throughLink);
    }
    // Whatever path leads to a folder or link refused, the refusal is theirs, not the folder's that
    // lists them: that one is still searched whole.
    return end == VisitEnd::NotListed ? VisitEnd::Complete : end;
}

void SearchGuard::IdentifyPath(const std::wstring& folder)
{
    identifying_ = true;
    std::optional<std::uint32_t> volume;
    for (FolderOnPath& onPath : path_) {
        onPath.key = KeyOf(folder.substr(0, onPath.pathLength), onPath.listedId, false, volume);
        if (onPath.key) {
            volume = onPath.volume = onPath.key->volume;
            // Being searched already, each is admitted: none can be seen twice before the first link.
            static_cast<void>(seen_.Admit(*onPath.key, onPath.pathLength));
        }
    }
}

std::optional<SearchGuard::Key> SearchGuard::KeyOf(const std::wstring& folder, const FileId& listedId, bool throughLink,
                                                   std::optional<std::uint32_t> parentVolume)
{
    // A folder that is neither a link nor a mount point lies on its parent's volume.
    if (!throughLink && parentVolume && listedId != FileId{}) {
        return Key{*parentVolume, listedId};
    }
    // A link may lead to another volume, so its parent's volume is withheld and the target's own
    // is looked up.
    return Identify(folder, throughLink ? std::nullopt : parentVolume);
}

std::optional<SearchGuard::Key> SearchGuard::Identify(const std::wstring& folder,
                                                      std::optional<std::uint32_t> knownVolume)
{
    const auto identity = platform::IdentifyFolder(folder, !knownVolume);
    if (!identity) {
        return std::nullopt;
    }
    return Key{knownVolume ? *knownVolume : VolumeNumber(identity->volume), identity->file};
}

std::uint32_t SearchGuard::VolumeNumber(const std::wstring& volume)
{
    // The first volume met gets 0, the next 1; a name met again keeps its number.
    return volumes_.try_emplace(volume, static_cast<std::uint32_t>(volumes_.size())).first->second;
}

}  // namespace launcher
