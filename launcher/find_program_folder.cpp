/*
 * Walks a drive's tree recursively and stops at the first folder whose program can be started.
 * Subfolder asks the guard before descending, and Visit tells it when a folder is done, so
 * entering and leaving nest like a stack. Results travel upwards as a VisitEnd: Found unwinds
 * every level at once, while CutShort also marks the folders above as not searched whole. The path
 * found waits in found_, which stays empty when nothing is.
 */
#include "launcher/find_program_folder.h"

#include "launcher/program_file.h"
#include "launcher/search_guard.h"
#include "platform/folder_listing.h"
#include "platform/paths.h"

namespace launcher {

namespace {

using platform::DirectoryEntry;
using Admission = SearchGuard::Admission;
using VisitEnd = SearchGuard::VisitEnd;

bool LeadsToSubfolder(const DirectoryEntry& entry)
{
    return entry.attributes.IsDirectory() && entry.name != L"." && entry.name != L"..";
}

// Depth-first, in pre-order and in the file system's own order; the first hit ends the search.
class Search {
public:
    std::wstring FromRoot(const std::wstring& root)
    {
        // Gives the guard the entry that Visit's Leave takes off again for the root.
        guard_.EnterRoot(root);
        Visit(root);
        return found_;
    }

private:
    VisitEnd Visit(const std::wstring& folder)
    {
        const VisitEnd end = SearchFolder(folder);
        // Needed after every end, a refused listing included, or the guard's path would keep a
        // folder the walk has left.
        guard_.Leave(end);
        return end;
    }

    VisitEnd SearchFolder(const std::wstring& folder)
    {
        // The pattern is measured, not the folder: a path that just fits can be too long with the
        // three characters of *.* added.
        if (!platform::FitsPathLimit(folder + L"*.*")) {
            return VisitEnd::CutShort;
        }
        // File ids serve the guard only once it identifies folders.
        platform::FolderListing listing(folder, guard_.IdentifiesFolders() ? platform::FolderListing::FileIds::Listed
                                                                           : platform::FolderListing::FileIds::LeftOut);
        if (!listing.Opened()) {
            return VisitEnd::NotListed;
        }
        VisitEnd end = VisitEnd::Complete;
        DirectoryEntry entry;
        while (listing.Next(entry)) {
            const VisitEnd entryEnd = LeadsToSubfolder(entry) ? Subfolder(folder, entry) : File(folder, entry);
            if (entryEnd == VisitEnd::Found) {
                return entryEnd;
            }
            // Sticks for the rest of the listing: a later Complete doesn't undo it, so the guard
            // lets a shorter path search this folder again.
            if (entryEnd == VisitEnd::CutShort) {
                end = entryEnd;
            }
        }
        return end;
    }

    VisitEnd Subfolder(const std::wstring& folder, const DirectoryEntry& entry)
    {
        const std::wstring subfolder = folder + entry.name + L"\\";
        switch (guard_.Enter(subfolder, entry)) {
            case Admission::SkipSearched:
                // A loop or a repeated folder hides nothing new, so the folder listing it still
                // counts as complete.
                return VisitEnd::Complete;
            case Admission::SkipCutShort:
                return VisitEnd::CutShort;
            case Admission::Search:
                break;
        }
        const VisitEnd end = Visit(subfolder);
        // A refusal belongs to the folder or link refused, whatever path leads there, not to the
        // folder listing it: that one is still searched whole.
        return end == VisitEnd::NotListed ? VisitEnd::Complete : end;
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
            case ProgramCheck::PathUnfit:
                // Not Complete, since a shorter path to this same folder may yet start the
                // program.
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
