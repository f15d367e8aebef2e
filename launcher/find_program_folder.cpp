/*
 * Walks a folder tree recursively until CheckProgram accepts a folder's program. Visit and
 * SearchFolder descend, Subfolder asks the guard before each descent, and File tests the entries
 * that bear the program's name. The VisitEnd that comes back up carries both a hit, which stops
 * every level, and a cut-short search, which the guard records to decide on later paths to the
 * same folder.
 */
#include "launcher/find_program_folder.h"

#include "launcher/program_file.h"
#include "launcher/search_guard.h"
#include "platform/folder_listing.h"

namespace launcher {

namespace {

using platform::DirectoryEntry;
using Admission = SearchGuard::Admission;
using VisitEnd = SearchGuard::VisitEnd;

// Depth-first, in pre-order and in the file system's own order; the first hit ends the search.
class Search {
public:
    std::wstring FromRoot(const std::wstring& root)
    {
        guard_.EnterRoot(root);
        Visit(root);
        return found_;
    }

private:
    // How the folder that lists `folder` counts its search.
    VisitEnd Visit(const std::wstring& folder) { return guard_.Leave(SearchFolder(folder)); }

    VisitEnd SearchFolder(const std::wstring& folder)
    {
        // File ids serve the guard only once it identifies folders.
        platform::FolderListing listing(folder, guard_.IdentifiesFolders() ? platform::FolderListing::FileIds::Listed
                                                                           : platform::FolderListing::FileIds::LeftOut);
        if (const auto failure = listing.Failure()) {
            return *failure == platform::ListingFailure::TooLong ? VisitEnd::CutShort : VisitEnd::NotListed;
        }
        // One cut-short entry marks the whole folder, even when later entries complete, so that a
        // shorter path may search it again.
        VisitEnd end = VisitEnd::Complete;
        DirectoryEntry entry;
        while (listing.Next(entry)) {
            const VisitEnd entryEnd = entry.attributes.IsDirectory() ? Subfolder(folder, entry) : File(folder, entry);
            if (entryEnd == VisitEnd::Found) {
                return entryEnd;
            }
            if (entryEnd == VisitEnd::CutShort) {
                end = entryEnd;
            }
        }
        return end;
    }

    VisitEnd Subfolder(const std::wstring& folder, const DirectoryEntry& entry)
    {
        const std::wstring subfolder = folder + entry.name + L"\\";
        // The guard puts the subfolder on its path only when it answers Search, so only that case
        // may go on to Visit, whose Leave takes it off again.
        switch (guard_.Enter(subfolder, entry)) {
            case Admission::SkipSearched:
                return VisitEnd::Complete;
            case Admission::SkipCutShort:
                return VisitEnd::CutShort;
            case Admission::Search:
                break;
        }
        return Visit(subfolder);
    }

    VisitEnd File(const std::wstring& folder, const DirectoryEntry& entry)
    {
        if (entry.name != kProgramFile) {
            return VisitEnd::Complete;
        }
        switch (CheckProgram(folder)) {
            case ProgramCheck::Startable:
                found_ = folder;
                return VisitEnd::Found;
            // The entry exists but can't be started by this path, so the folder stays open to a
            // shorter one.
            case ProgramCheck::PathUnfit:
                return VisitEnd::CutShort;
            case ProgramCheck::NotAFile:
                break;
        }
        return VisitEnd::Complete;
    }

    SearchGuard guard_;
    std::wstring found_;
};

}  // namespace

std::wstring FindProgramFolder(const std::wstring& folder)
{
    return Search().FromRoot(folder);
}

}  // namespace launcher
