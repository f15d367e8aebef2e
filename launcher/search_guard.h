#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/folder_listing.h"

namespace launcher {

// Keeps a drive search out of loops and from searching a folder twice, at a memory cost that grows
// with the depth only until the search meets a link (a reparse point: a link, a junction or a
// mount point, the only way back into a tree), and by a few tens of bytes a folder after it.
//
// It is the path the search stands on, whose folders are identified only from the first link on,
// and a table of the folders seen since, with one rule for admitting a folder. Until the first link
// the search is the plain walk. From then on a folder is known by the file id its parent's listing
// gave and its parent's volume, or, for a link, a mount point or a folder the listing gave no id, by
// opening it. A folder searched before the first link may be searched once more through a link.
class SearchGuard {
public:
    enum class Admission { Search, SkipSearched, SkipCutShort };
    enum class VisitEnd { Complete, CutShort, NotListed, Found };

    // Before the search's root, always searched.
    void EnterRoot(const std::wstring& root);
    // Before the folder `entry` of the folder being searched leads to, whose path is `folder`.
    Admission Enter(const std::wstring& folder, const platform::DirectoryEntry& entry);
    // After the folder last entered with Admission::Search was searched, ending as `end`; returns
    // how the folder that listed it counts that end.
    VisitEnd Leave(VisitEnd end);
    // Whether folders are identified, from the first link on.
    bool IdentifiesFolders() const { return identifying_; }

private:
    using FileId = std::array<std::uint8_t, 16>;
    struct Key {
        std::uint32_t volume;
        FileId file;
        bool operator==(const Key&) const = default;
    };

    // The folders seen since the first link, each with the state of its latest search.
    class SeenFolders {
    public:
        // The one admission rule. A folder on the current path is a loop, and one searched
        // completely before, whatever was refused below it, needs no second search; one whose
        // search was cut short by the path limit (or met a program the shell wouldn't start by
        // that path) is searched again by a shorter path only, since a path no shorter is cut short
        // at least where the earlier one was. An admitted folder counts as on the current path.
        Admission Admit(const Key& key, std::size_t pathLength);
        // A search of the folder ended, reached through a link or not. A refusal belongs to what was
        // opened: a folder refused through its own entry is refused by every path and counts as
        // searched; one refused through a link may be the link's own refusal and counts as unseen.
        void Searched(const Key& key, VisitEnd end, bool throughLink);

    private:
        enum class State : std::uint8_t { OnCurrentPath, Complete, CutShort };
        // Cheap and not throwing, so the table keeps no copy of it per folder.
        struct KeyHash {
            std::size_t operator()(const Key& key) const noexcept;
        };
        // Paths longer than the limit are never listed: their length needs no more than 16 bits.
        struct Record {
            std::uint16_t pathLength;
            State state;
        };
        std::unordered_map<Key, Record, KeyHash> records_;
    };

    struct FolderOnPath {
        std::size_t pathLength;
        FileId listedId;  // all zero when the listing gave none, or for a link
        bool throughLink = false;
        std::optional<std::uint32_t> volume = std::nullopt;
        std::optional<Key> key = std::nullopt;  // none before the first link, or when uncertain
        bool uncertainThroughLink = false;
    };
    // A folder whose identity is uncertain is searched, since two different folders are never taken
    // for one; as it can't be told from one on the current path, a path goes through only a few of
    // them reached through links, which ends a loop among them.
    static constexpr std::size_t kUncertainThroughLinksOnPath = 3;

    // At the first link: identifies the folders on the current path, below `folder`'s.
    void IdentifyPath(const std::wstring& folder);
    // The key of a folder reached through a link or not, whose parent lies on `parentVolume`; none
    // when uncertain.
    std::optional<Key> KeyOf(const std::wstring& folder, const FileId& listedId, bool throughLink,
                             std::optional<std::uint32_t> parentVolume);
    // The folder's key, with `knownVolume` when it lies on a volume known already; none when uncertain.
    std::optional<Key> Identify(const std::wstring& folder, std::optional<std::uint32_t> knownVolume);
    std::uint32_t VolumeNumber(const std::wstring& volume);

    bool identifying_ = false;
    std::vector<FolderOnPath> path_;
    std::size_t uncertainThroughLinks_ = 0;
    std::map<std::wstring, std::uint32_t> volumes_;
    SeenFolders seen_;
};

}  // namespace launcher
