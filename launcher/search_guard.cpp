#include "launcher/search_guard.h"

#include <algorithm>
#include <cstring>

#include "platform/folder_listing.h"

namespace launcher {

namespace {

std::uint16_t ShortLength(std::size_t length)
{
    return static_cast<std::uint16_t>(std::min<std::size_t>(length, UINT16_MAX));
}

}  // namespace

std::size_t SearchGuard::KeyHash::operator()(const Key& key) const noexcept
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, key.file.data(), sizeof low);
    std::memcpy(&high, key.file.data() + sizeof low, sizeof high);
    const std::uint64_t mixed = (low * 0x9E3779B97F4A7C15u) ^ (high * 0xC2B2AE3D27D4EB4Fu) ^ key.volume;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

SearchGuard::Admission SearchGuard::Enter(const std::wstring& folder, bool throughLink)
{
    if (!identifying_) {
        path_.push_back({folder.size(), std::nullopt, std::nullopt});
        return Admission::Search;
    }
    const std::optional<std::uint32_t> parentVolume = path_.empty() ? std::nullopt : path_.back().volume;
    const std::optional<Key> key = Identify(folder, throughLink ? std::nullopt : parentVolume);
    if (key) {
        const auto earlier = records_.find(*key);
        if (earlier != records_.end()) {
            if (earlier->second.state != State::CutShort) {
                return Admission::SkipSearched;
            }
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
            return Admission::SkipCutShort;
        }
        ++uncertainThroughLinks_;
    }
    path_.push_back({folder.size(), key ? std::optional(key->volume) : std::nullopt, key, uncertainThroughLink});
    return Admission::Search;
}

void SearchGuard::Leave(VisitEnd end)
{
    const std::optional<Key> key = path_.back().key;
    if (path_.back().uncertainThroughLink) {
        --uncertainThroughLinks_;
    }
    path_.pop_back();
    if (!key) {
        return;
    }
    switch (end) {
        case VisitEnd::Complete:
            records_[*key].state = State::Complete;
            break;
        case VisitEnd::CutShort:
            records_[*key].state = State::CutShort;
            break;
        case VisitEnd::NotListed:
            records_.erase(*key);
            break;
        case VisitEnd::Found:
            break;
    }
}

void SearchGuard::LinkListed(const std::wstring& folder)
{
    if (identifying_) {
        return;
    }
    identifying_ = true;
    // No link was met on the way here: every folder on the path lies on the first one's volume.
    std::optional<std::uint32_t> volume;
    for (FolderOnPath& onPath : path_) {
        onPath.key = Identify(folder.substr(0, onPath.pathLength), volume);
        if (onPath.key) {
            volume = onPath.volume = onPath.key->volume;
            records_[*onPath.key] = {ShortLength(onPath.pathLength), State::OnCurrentPath};
        }
    }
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
    return volumes_.try_emplace(volume, static_cast<std::uint32_t>(volumes_.size())).first->second;
}

}  // namespace launcher
