#pragma once

// Writes a fake registry tree out as lines, to compare with a tree written out by hand:
// "[Options\Couleurs]" for a key, then "Fond = sz:bleu", "Taille = dword:12", "Bloc = type3:0102".

#include <string>
#include <vector>

#include "platform/fake/fake_world.h"

namespace settings_migration::testing_support {

inline std::wstring DescribeValue(const platform::fake::Key::Value& value)
{
    const auto unit = [&](std::size_t at) {
        return static_cast<wchar_t>(std::to_integer<unsigned>(value.bytes[at]) |
                                    std::to_integer<unsigned>(value.bytes[at + 1]) << 8);
    };
    std::wstring text;
    if ((value.type == 1 || value.type == 2) && value.bytes.size() % 2 == 0) {
        text = value.type == 1 ? L"sz:" : L"expand:";
        for (std::size_t at = 0; at + 1 < value.bytes.size() && unit(at) != 0; at += 2) {
            text += unit(at);
        }
        return text;
    }
    if (value.type == 4 && value.bytes.size() == 4) {
        unsigned number = 0;
        for (int at = 3; at >= 0; --at) {
            number = number << 8 | std::to_integer<unsigned>(value.bytes[static_cast<std::size_t>(at)]);
        }
        return L"dword:" + std::to_wstring(number);
    }
    text = L"type" + std::to_wstring(value.type) + L":";
    for (const std::byte byte : value.bytes) {
        const wchar_t digits[] = L"0123456789ABCDEF";
        text += digits[std::to_integer<unsigned>(byte) >> 4];
        text += digits[std::to_integer<unsigned>(byte) & 0xF];
    }
    return text;
}

inline void AppendTree(const platform::fake::Key& key, const std::wstring& path, std::vector<std::wstring>& lines)
{
    lines.push_back(L"[" + path + L"]");
    for (const auto& value : key.values) {
        lines.push_back(value.name + L" = " + DescribeValue(value));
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
