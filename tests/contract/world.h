#pragma once

// The world a contract row sets up before it calls the platform: files, folders, links, refused
// folders, registry keys and registry links. One implementation builds it in the fakes' world,
// the other on a real file system and registry, each the way its own tests do.

#include <string>

#include "platform/paths.h"
#include "platform/registry.h"

namespace contract {

// Called before and after each row.
void BeginRow();
void EndRow();

// A new empty folder for one row, ending with a backslash.
std::wstring NewFolder();
void AddFolder(const std::wstring& path);
void AddFile(const std::wstring& path, const std::string& bytes, platform::FileAttributes attributes = {});
// A link to an existing folder or file. Removing its target leaves it dangling.
void AddFolderLink(const std::wstring& link, const std::wstring& target);
void AddFileLink(const std::wstring& link, const std::wstring& target);
// Removes a file or an empty folder, never a link's target.
void Remove(const std::wstring& path);
// Makes the folder refuse to be listed by its own access rules; says why it can't here, empty when
// it did.
std::string RefuseListing(const std::wstring& folder);

// The file's bytes, a link followed; empty when missing.
std::string Bytes(const std::wstring& path);
// Whether anything, a dangling link included, holds the name.
bool NameTaken(const std::wstring& path);
// Whether the file or link's attributes (not its target's) hold the flag.
bool HasAttribute(const std::wstring& path, std::uint32_t flag);

// True where listings come sorted by name without regard to letter case (NTFS, Wine); false where
// they come in the order the entries were made (FAT, and the fakes, whose tests choose it).
bool ListingsSorted();

// A new key for one row, below the current user's root, no trailing backslash; removed after it.
std::wstring NewKey();
void AddKey(const std::wstring& path);
// A registry link at `path` leading to the key at `target`, both below the current user's root.
void AddRegistryLink(const std::wstring& path, const std::wstring& target);
void SetValue(const std::wstring& path, const platform::RegistryValue& value);

// True when the rows run under Wine, where the rows that pin a Windows behaviour Wine lacks skip.
bool UnderWine();

}  // namespace contract
