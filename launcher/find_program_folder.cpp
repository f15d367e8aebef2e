#include "launcher/find_program_folder.h"

#include <set>
#include <vector>

#include "platform/folder_listing.h"

namespace launcher {

namespace {

using platform::DirectoryEntry;

const std::wstring kProgramFile = L"Fambrelune.exe";

// A link (a reparse point) can lead back into the tree or to a folder searched already, so once
// the search has met one, every folder is known by its identity and entered only once. Until then
// identities cost nothing: the folders met are only noted, to be identified if a link turns up.
class Search {
public:
    std::wstring FromRoot(const std::wstring& root)
    {
        IsFirstVisit(root);
        return InFolder(root);
    }

private:
    std::wstring InFolder(const std::wstring& folder)
    {
        std::wstring result;
        platform::FolderListing listing(folder + L"*.*");
        DirectoryEntry entry;
        while (result.empty() && listing.Next(entry)) {
            if (entry.IsDirectory() && entry.name != L"." && entry.name != L"..") {
                result = InSubfolder(folder + entry.name + L"\\", entry);
            } else if (entry.name == kProgramFile) {
                result = folder;
            }
        }
        return result;
    }

    std::wstring InSubfolder(const std::wstring& subfolder, const DirectoryEntry& entry)
    {
        if (entry.IsReparsePoint() && !identifying_) {
            IdentifyFoldersMetSoFar();
        }
        return IsFirstVisit(subfolder) ? InFolder(subfolder) : L"";
    }

    bool IsFirstVisit(const std::wstring& folder)
    {
        if (!identifying_) {
            unidentified_.push_back(folder);
            return true;
        }
        const auto identity = platform::IdentifyFolder(folder);
        return !identity || searched_.insert(*identity).second;
    }

    void IdentifyFoldersMetSoFar()
    {
        identifying_ = true;
        for (const std::wstring& folder : unidentified_) {
            IsFirstVisit(folder);
        }
        unidentified_.clear();
    }

    bool identifying_ = false;
    std::vector<std::wstring> unidentified_;
    std::set<platform::FolderIdentity> searched_;
};

}  // namespace

std::wstring FindProgramFolder(const std::wstring& folder)
{
    return Search().FromRoot(folder);
}

}  // namespace launcher
