#pragma once

// The current user's registry, below HKEY_CURRENT_USER: seeded before a run, read back after it.

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/win32/windows.h"

namespace windows_tests::registry {

// Deletes the key and everything below it; a registry link on the way is deleted itself, never
// followed into what it leads to.
void DeleteTree(const std::wstring& path);
void CreateKey(const std::wstring& path);
// A registry link at `path` leading to the key at `target`, both below HKEY_CURRENT_USER.
void CreateLink(const std::wstring& path, const std::wstring& target);
void CreateVolatileKey(const std::wstring& path);
// Stores the value in the key, created when missing.
void SetValue(const std::wstring& path, const platform::RegistryValue& value);

// The tree below `path` as lines, keys and values sorted by name: "[]" for the key itself, then
// "[Options\Couleurs]", "Fond = sz:bleu", "Taille = dword:12", "Bloc = type3:0102". Empty when
// the key is missing. A registry link shows as itself, a key holding its SymbolicLinkValue.
std::vector<std::wstring> Tree(const std::wstring& path);

}  // namespace windows_tests::registry
