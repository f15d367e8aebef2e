#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace launcher {

// Keeps a drive search out of loops and from searching a folder twice, at a memory cost that grows
// with the depth only until the search meets a link (a reparse point: a link, a junction or a
// mount point, the only way back into a tree), and by a few tens of bytes a folder after it.
//
// Until then folders aren't identified: the search is the plain walk. At the first link the
// folders on the current path are identified, and from then on every folder entered. A folder on
// the current path is a loop and is skipped; so is one searched completely before. One whose
// earlier visit was cut short by the path limit is searched again by a shorter path only, since
// a path no shorter is cut short at least where the earlier one was. A folder that couldn't be
// listed, or below which one couldn't, counts as not searched, and one whose identity is uncertain
// is searched: two different folders are never taken for one. Since such a folder can't be told
// from one on the current path, a path may go through only a few of them reached through links,
// which ends a loop among them. A folder searched before the first link may be searched once more
// through a link.
class SearchGuard {
public:
    enum class Admission { Search, SkipSearched, SkipCutShort };
    enum class VisitEnd { Complete, CutShort, NotListed, Found };

    // Before `folder` is searched; `throughLink` when the entry leading to it is a link.
    Admission Enter(const std::wstring& folder, bool throughLink);
    // After the folder last entered with Admission::Search was searched.
    void Leave(VisitEnd end);
    // A link listed in the folder being searched, whose path is `folder`.
    void LinkListed(const std::wstring& folder);

private:
    enum class State : std::uint8_t { OnCurrentPath, Complete, CutShort };
    struct Key {
        std::uint32_t volume;
        std::array<std::uint8_t, 16> file;
        bool operator==(const Key&) const = default;
    };
    // Cheap and not throwing, so the table keeps no copy of it per folder.
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    // Paths longer than the limit are never listed: their length needs no more than 16 bits.
    struct Record {
        std::uint16_t pathLength;
        State state;
    };
    struct FolderOnPath {
        std::size_t pathLength;
        std::optional<std::uint32_t> volume;
        std::optional<Key> key;
        bool uncertainThroughLink = false;
    };
    static constexpr std::size_t kUncertainThroughLinksOnPath = 3;

    // The folder's key, with `knownVolume` when it lies on a volume known already; none when uncertain.
    std::optional<Key> Identify(const std::wstring& folder, std::optional<std::uint32_t> knownVolume);
    std::uint32_t VolumeNumber(const std::wstring& volume);

    bool identifying_ = false;
    std::vector<FolderOnPath> path_;
    std::size_t uncertainThroughLinks_ = 0;
    std::map<std::wstring, std::uint32_t> volumes_;
    std::unordered_map<Key, Record, KeyHash> records_;
};

}  // namespace launcher
