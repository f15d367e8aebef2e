#pragma once

// The file system in memory, for the unit tests. It models Windows: names matched without regard
// to letter case, listings refused by a folder's own access rules, file ids, read-only and locked
// files, a medium that fills up. Where it follows Wine instead, as the Windows-side tests run under
// Wine and the programs must hold there too, the place says "Wine's way": deleting through a link
// deletes its target. A rename that replaces is one step. Listings come in the order
// entries were added, which a test chooses: NTFS and Wine sort them by name without regard to letter
// case, FAT keeps the order of creation.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace platform::fake {

// A path's components between backslashes, empty ones left out: a file's path or a registry key's.
std::vector<std::wstring> Components(const std::wstring& path);

struct Node {
    std::wstring name;
    FileAttributes attributes;
    std::string content;
    std::map<std::wstring, std::string> namedStreams;  // by name, such as "Zone.Identifier"
    std::uint64_t identity = 0;
    // Windows checks a folder's own access rules when it is opened, a link's own when it ends the
    // path; every user passes through the folders and links above without a check.
    bool listable = true;
    bool takesNewFiles = true;       // a folder whose access rules let no file be created in it
    bool locked = false;             // held open by another program: can't be read, written, replaced or deleted
    bool uncertainIdentity = false;  // the system can't say which folder it is
    Node* linkTarget = nullptr;      // a link, a reparse point; null once its target is gone (dangling)
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;  // in the order the file system lists them

    bool IsFolder() const { return attributes.IsDirectory(); }
    bool IsLink() const { return attributes.IsReparsePoint(); }
};

// Thrown by the file system when a test kills the program: nothing of the program runs after it.
struct Killed {};

class FileSystem {
public:
    // Paths are absolute (E:\A\B), folders along them are created as needed, in call order,
    // which is the order they are listed in.
    void AddFolder(const std::wstring& path, FileAttributes attributes = {});
    void AddFile(const std::wstring& path, std::string content = "", FileAttributes attributes = {});
    void AddLink(const std::wstring& path, const std::wstring& target);
    // A link to an existing file, which may be on another drive.
    void AddFileLink(const std::wstring& path, const std::wstring& target);
    // Refuses the listing of the folder or link at `path` (a link itself, not its target).
    void MakeUnlistable(const std::wstring& path);
    // Refuses the creation of files in the folder at `path`; its files can still be written.
    void RefuseNewFiles(const std::wstring& path);
    // Whether a file may be created at `path`: its folder exists and takes new files.
    bool TakesNewFiles(const std::wstring& path);
    // Copies a file with its named streams and attributes to a new name in an existing folder, as
    // the program's copy does; false when it can't, a dangling link holding the name included. A copy that runs out of
    // space, in the content or in a stream, stops there and removes what it wrote.
    bool CopyFileNoReplace(const std::wstring& from, const std::wstring& to);
    void Remove(const std::wstring& path);

    // The changes a program makes, each one step a kill can come before. Creating fails on a name
    // already taken (a dangling link's too) or in a missing folder, and on a medium too full to hold
    // the whole file, leaving nothing. Writing in place follows links and writes what fits, the
    // rest cut off (false then). Deleting a link deletes its target instead (Wine's way); the link
    // stays, dangling.
    Node* CreateNew(const std::wstring& path, const std::string& content, FileAttributes attributes);
    bool WriteInPlace(Node& file, const std::string& content);
    void Delete(const std::wstring& path);
    // Moves `from` to `to`'s name and place, freeing what `to` held.
    void MoveOver(const std::wstring& from, const std::wstring& to);
    // Moves `from` to the free name `to`, in an existing folder.
    void MoveTo(const std::wstring& from, const std::wstring& to);
    // Counts a change, and kills the program once `changesBeforeKill` have been made.
    void Change();
    std::optional<std::size_t> changesBeforeKill;
    std::size_t changes = 0;  // made so far

    // A path as a program would pass it, in any form the system takes (E:/A, \\?\E:\A, \A, E:A, A),
    // relative forms from the current folder. Links are followed. Null when nothing is there.
    Node* Find(const std::wstring& path);
    // The same, but a link at the end of the path taken as itself.
    Node* FindEntry(const std::wstring& path);
    bool SetCurrentFolder(const std::wstring& folder);
    const std::wstring& CurrentFolder() const { return currentFolder_; }

    // The bytes that may still be written, as on a nearly full disk; no limit when empty.
    std::optional<std::size_t> spaceLeft;

private:
    // Where a new entry at `path` goes: its folder (null when there is none) and its name.
    struct Place {
        Node* folder;
        std::wstring name;
    };
    Place NewPlace(const std::wstring& path);
    Node* FindDrive(const std::wstring& letter);
    Node& Create(const std::wstring& path, FileAttributes attributes);
    std::wstring Absolute(const std::wstring& path) const;

    std::vector<std::unique_ptr<Node>> drives_;
    std::wstring currentFolder_ = L"C:\\";
    std::uint64_t nextIdentity_ = 1;
};

}  // namespace platform::fake
