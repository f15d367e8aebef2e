/*
 * Decides whether a folder is worth entering, from the folders on the current path (path_) and,
 * once a link was met, from what became of those identified before (records_). Enter pushes a
 * folder it admits and Leave pops it, turning the visit's end into the record later calls to Enter
 * consult. The two must therefore pair up exactly, and a skipped folder, never pushed, must not be
 * left.
 */
#include "launcher/search_guard.h"

#include <algorithm>
#include <cstring>

#include "platform/folder_listing.h"

namespace launcher {

namespace {

// Clamps rather than wraps: 65537 becomes 65535, where a plain cast would make it 1, a path
// seemingly shorter than any other.
std::uint16_t ShortLength(std::size_t length)
{
    return static_cast<std::uint16_t>(std::min<std::size_t>(length, UINT16_MAX));
}

}  // namespace

// Takes the 16-byte id as two halves with different multipliers, so that equal halves don't cancel
// out in the XOR; the final shift brings high bits down into the low ones.
std::size_t SearchGuard::KeyHash::operator()(const Key& key) const noexcept
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, key.file.data(), sizeof low);
    std::memcpy(&high, key.file.data() + sizeof low, sizeof high);
    const std::uint64_t mixed = (low * 0x9E3779B97F4A7C15u) ^ (high * 0xC2B2AE3D27D4EB4Fu) ^ key.volume;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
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
        // Before the lookup below, since the link may lead to a folder on the current path, which
        // is recognized only once it has a record.
        StartIdentifying(folder);
    }
    const std::optional<Key> key = KeyOf(folder, entry.fileId, throughLink, path_.back().volume);
    if (key) {
        const auto earlier = records_.find(*key);
        if (earlier != records_.end()) {
            if (earlier->second.state != State::CutShort) {
                return Admission::SkipSearched;
            }
            // After a visit cut short at length 200, a path of 200 or more is skipped; one of 150
            // is searched and its length replaces the 200.
            if (folder.size() >= earlier->second.pathLength) {
                return Admission::SkipCutShort;
            }
        }
        records_[*key] = {ShortLength(folder.size()), State::OnCurrentPath};
    }
    const bool uncertainThroughLink = !key && throughLink;
    if (uncertainThroughLink) {
        // Left out on this path only, as if cut short: another path may search it.
        if (uncertainThroughLinks_ == kUncertainThroughLinksOnPath) {
            // Nothing was pushed or counted yet, so there is nothing for Leave to undo.
            return Admission::SkipCutShort;
        }
        ++uncertainThroughLinks_;
    }
    path_.push_back({folder.size(), entry.fileId, throughLink, key ? std::optional(key->volume) : std::nullopt, key,
                     uncertainThroughLink});
    return Admission::Search;
}

void SearchGuard::Leave(VisitEnd end)
{
    // A copy, because pop_back destroys the element and its key is still needed below.
    const FolderOnPath left = path_.back();
    path_.pop_back();
    if (left.uncertainThroughLink) {
        --uncertainThroughLinks_;
    }
    if (!left.key) {
        return;
    }
    switch (end) {
        case VisitEnd::Complete:
            records_[*left.key].state = State::Complete;
            break;
        case VisitEnd::CutShort:
            records_[*left.key].state = State::CutShort;
            break;
        case VisitEnd::NotListed:
            if (left.throughLink) {
                // Left in place, the record would still say OnCurrentPath and have the folder
                // skipped by every other path.
                records_.erase(*left.key);
            } else {
                records_[*left.key].state = State::Complete;
            }
            break;
        case VisitEnd::Found:
            break;
    }
}

void SearchGuard::StartIdentifying(const std::wstring& folder)
{
    identifying_ = true;
    std::optional<std::uint32_t> volume;
    for (FolderOnPath& onPath : path_) {
        onPath.key = KeyOf(folder.substr(0, onPath.pathLength), onPath.listedId, false, volume);
        if (onPath.key) {
            volume = onPath.volume = onPath.key->volume;
            records_[*onPath.key] = {ShortLength(onPath.pathLength), State::OnCurrentPath};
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
    // A link may lead to another volume, so its parent's is not passed on and the folder's own is
    // asked for.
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
    // The size is taken before the insertion, so volumes are numbered 0, 1, 2 as they are met; a
    // known one keeps its number.
    return volumes_.try_emplace(volume, static_cast<std::uint32_t>(volumes_.size())).first->second;
}

}  // namespace launcher
