#pragma once

// A registry value as the tests write it out, the same for the fake registry and the real one:
// "sz:bleu", "expand:%APPDATA%", "dword:12", and any other kind or size as "type3:0102".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"

namespace tests {

// Text as the registry stores it, UTF-16 little-endian, without a terminating NUL: what the tests
// seed a value with, malformed or not.
inline std::vector<std::byte> Utf16Bytes(const std::wstring& text)
{
    const std::string bytes = platform::ToUtf16LittleEndian(text);
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    return {first, first + bytes.size()};
}

// `bytes` as the registry holds them: text in UTF-16 little-endian, numbers little-endian.
inline std::wstring RegistryValueText(std::uint32_t type, std::span<const std::byte> bytes)
{
    using platform::RegistryValue;
    const auto byte = [&](std::size_t at) { return std::to_integer<std::uint32_t>(bytes[at]); };
    if ((type == RegistryValue::kText || type == RegistryValue::kExpandableText) && bytes.size() % 2 == 0) {
        // One wchar_t per UTF-16 code unit whatever its width, as the platform layer reads text.
        std::wstring shown = type == RegistryValue::kText ? L"sz:" : L"expand:";
        for (std::size_t at = 0; at < bytes.size() && (byte(at) | byte(at + 1)) != 0; at += 2) {
            shown += static_cast<wchar_t>(byte(at) | byte(at + 1) << 8);
        }
        return shown;
    }
    if (type == RegistryValue::kDword && bytes.size() == 4) {
        return L"dword:" + std::to_wstring(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    std::wstring shown = L"type" + std::to_wstring(type) + L":";
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const wchar_t digits[] = L"0123456789ABCDEF";
        shown += digits[byte(at) >> 4];
        shown += digits[byte(at) & 0xF];
    }
    return shown;
}

}  // namespace tests
