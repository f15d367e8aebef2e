#include "launcher/find_program_folder.h"

#include "launcher/search_guard.h"
#include "platform/folder_listing.h"

namespace launcher {

namespace {

using platform::DirectoryEntry;
using Admission = SearchGuard::Admission;
using VisitEnd = SearchGuard::VisitEnd;

const std::wstring kProgramFile = L"Fambrelune.exe";

// What one visit of a folder gave: the folder holding the program, or nothing; whether the folder
// and everything below it could be listed, which a junction refusing its listing can prevent; and
// whether everything below it was within reach, which the path limit can prevent along a long path.
struct Outcome {
    std::wstring found;
    bool listed = true;
    bool complete = true;
};

// Depth-first, in pre-order and in the file system's own order; the first hit ends the search.
class Search {
public:
    std::wstring FromRoot(const std::wstring& root) { return Visit(root, false).found; }

private:
    Outcome Visit(const std::wstring& folder, bool throughLink)
    {
        switch (guard_.Enter(folder, throughLink)) {
            case Admission::SkipSearched:
                return {};
            case Admission::SkipCutShort:
                return {L"", true, false};
            case Admission::Search:
                break;
        }
        Outcome outcome = InFolder(folder);
        guard_.Leave(EndOf(outcome));
        return outcome;
    }

    Outcome InFolder(const std::wstring& folder)
    {
        const std::wstring pattern = folder + L"*.*";
        if (!platform::FitsPathLimit(pattern)) {
            return {L"", true, false};
        }
        platform::FolderListing listing(pattern);
        if (!listing.Opened()) {
            return {L"", false, true};
        }
        Outcome outcome;
        DirectoryEntry entry;
        while (listing.Next(entry)) {
            if (entry.IsDirectory() && entry.name != L"." && entry.name != L"..") {
                if (entry.IsReparsePoint()) {
                    guard_.LinkListed(folder);
                }
                Outcome inSubfolder = Visit(folder + entry.name + L"\\", entry.IsReparsePoint());
                if (!inSubfolder.found.empty()) {
                    return inSubfolder;
                }
                // A refusal can depend on the path taken, so a tree holding one counts as not
                // searched: another path to it searches it again.
                outcome.listed = outcome.listed && inSubfolder.listed;
                outcome.complete = outcome.complete && inSubfolder.complete;
            } else if (entry.name == kProgramFile) {
                // The shell can't start a program whose path passes the path limit; a shorter path
                // to this folder may.
                if (platform::FitsPathLimit(folder + kProgramFile)) {
                    return {folder, true, true};
                }
                outcome.complete = false;
            }
        }
        return outcome;
    }

    static VisitEnd EndOf(const Outcome& outcome)
    {
        if (!outcome.found.empty()) {
            return VisitEnd::Found;
        }
        if (!outcome.listed) {
            return VisitEnd::NotListed;
        }
        return outcome.complete ? VisitEnd::Complete : VisitEnd::CutShort;
    }

    SearchGuard guard_;
};

}  // namespace

std::wstring FindProgramFolder(const std::wstring& folder)
{
    return Search().FromRoot(folder);
}

}  // namespace launcher
