#pragma once

// Writes a fake registry tree out as lines, to compare with a tree written out by hand:
// "[Options\Couleurs]" for a key, then "Fond = sz:bleu", "Taille = dword:12", "Bloc = type3:0102".

#include <string>
#include <vector>

#include "platform/fake/fake_world.h"
#include "tests/registry_value_text.h"

namespace settings_migration::testing_support {

inline void AppendTree(const platform::fake::Key& key, const std::wstring& path, std::vector<std::wstring>& lines)
{
    lines.push_back(L"[" + path + L"]");
    for (const auto& value : key.values) {
        lines.push_back(value.name + L" = " + tests::RegistryValueText(value.type, value.bytes));
    }
    for (const auto& subkey : key.subkeys) {
        AppendTree(*subkey, path.empty() ? subkey->name : path + L"\\" + subkey->name, lines);
    }
}

// The tree below `path`, its own key as "[]"; empty when the key is missing.
inline std::vector<std::wstring> TreeAt(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    if (const auto key = platform::fake::TheWorld().registry.FindKey(path)) {
        AppendTree(*key, L"", lines);
    }
    return lines;
}

}  // namespace settings_migration::testing_support
