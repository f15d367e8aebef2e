#include "launcher/find_program_folder.h"

#include <map>
#include <optional>
#include <vector>

#include "platform/folder_listing.h"

namespace launcher {

namespace {

using platform::DirectoryEntry;
using platform::FolderIdentity;

const std::wstring kProgramFile = L"Fambrelune.exe";

// What one visit of a folder gave: the folder holding the program, or nothing; and whether the
// whole tree below was listed, which the path limit can prevent along a long path.
struct Outcome {
    std::wstring found;
    bool complete = true;
};

// A link (a reparse point) can lead back into the tree or to a folder searched already. Once the
// search has met one, every folder is known by its identity: a folder on the current path is a
// loop and is skipped, and so is one searched completely before; one whose earlier visit was cut
// short by the path limit is searched again by a shorter path, since a shorter path may list
// what the longer one couldn't. Until the first link, identities cost nothing: the folders met
// are only noted, to be identified if a link turns up.
class Search {
public:
    std::wstring FromRoot(const std::wstring& root) { return Visit(root).found; }

private:
    enum class State { OnCurrentPath, Complete, CutShort };
    struct Record {
        State state;
        std::size_t pathLength;
    };
    struct NotedFolder {
        std::wstring path;
        Record record;
        std::optional<FolderIdentity> identity;  // known once a link has turned up
    };

    Outcome Visit(const std::wstring& folder)
    {
        std::optional<FolderIdentity> identity;
        std::optional<std::size_t> noted;
        if (identifying_) {
            identity = platform::IdentifyFolder(folder);
            if (identity) {
                if (const auto earlier = OutcomeOfEarlierVisit(*identity, folder.size())) {
                    return *earlier;
                }
            }
        } else {
            noted = notedFolders_.size();
            notedFolders_.push_back({folder, {}, std::nullopt});
        }
        Keep(identity, noted, {State::OnCurrentPath, folder.size()});
        Outcome outcome = InFolder(folder);
        if (outcome.found.empty()) {
            Keep(identity, noted, {outcome.complete ? State::Complete : State::CutShort, folder.size()});
        }
        return outcome;
    }

    Outcome InFolder(const std::wstring& folder)
    {
        const std::wstring pattern = folder + L"*.*";
        if (!platform::FitsPathLimit(pattern)) {
            return {L"", false};
        }
        platform::FolderListing listing(pattern);
        Outcome outcome;
        DirectoryEntry entry;
        while (listing.Next(entry)) {
            if (entry.IsDirectory() && entry.name != L"." && entry.name != L"..") {
                if (entry.IsReparsePoint() && !identifying_) {
                    IdentifyFoldersMetSoFar();
                }
                Outcome inSubfolder = Visit(folder + entry.name + L"\\");
                if (!inSubfolder.found.empty()) {
                    return inSubfolder;
                }
                outcome.complete = outcome.complete && inSubfolder.complete;
            } else if (entry.name == kProgramFile) {
                return {folder, true};
            }
        }
        return outcome;
    }

    // What searching the folder again by a path of that length would give, known from an earlier
    // visit; none when it must be searched.
    std::optional<Outcome> OutcomeOfEarlierVisit(const FolderIdentity& identity, std::size_t pathLength) const
    {
        const auto earlier = records_.find(identity);
        if (earlier == records_.end()) {
            return std::nullopt;
        }
        switch (earlier->second.state) {
            case State::OnCurrentPath:
            case State::Complete:
                return Outcome{};
            case State::CutShort:
                // A path no shorter is cut short at least where the earlier one was.
                if (pathLength >= earlier->second.pathLength) {
                    return Outcome{L"", false};
                }
                break;
        }
        return std::nullopt;
    }

    void Keep(std::optional<FolderIdentity> identity, std::optional<std::size_t> noted, Record record)
    {
        if (noted) {
            notedFolders_[*noted].record = record;
            identity = notedFolders_[*noted].identity;
        }
        if (identity) {
            records_[*identity] = record;
        }
    }

    void IdentifyFoldersMetSoFar()
    {
        identifying_ = true;
        for (NotedFolder& folder : notedFolders_) {
            folder.identity = platform::IdentifyFolder(folder.path);
            if (folder.identity) {
                records_[*folder.identity] = folder.record;
            }
        }
    }

    bool identifying_ = false;
    std::vector<NotedFolder> notedFolders_;
    std::map<FolderIdentity, Record> records_;
};

}  // namespace

std::wstring FindProgramFolder(const std::wstring& folder)
{
    return Search().FromRoot(folder);
}

}  // namespace launcher
