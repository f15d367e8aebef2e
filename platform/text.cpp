/*
 * Replaces substrings, formats numbers and converts between wide strings and UTF-16 bytes. The
 * UTF-16 functions serve both widths of wchar_t: with 32 bits a character above U+FFFF is one
 * element in memory but two units in the bytes, with 16 bits it is a surrogate pair in both. An
 * unpaired surrogate passes through unchanged in either direction.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace platform {

std::wstring ReplaceStr(const std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // An empty string is found at once and `start` would not advance, so the loop below would
    // never end.
    if (from.empty()) {
        return text;
    }
    std::wstring result;
    std::wstring::size_type start = 0;
    for (auto at = text.find(from); at != std::wstring::npos; at = text.find(from, start)) {
        result.append(text, start, at - start).append(to);
        // The search resumes after the match in the source, so inserted text isn't searched: "aaa"
        // with "aa" replaced by "b" gives "ba".
        start = at + from.size();
    }
    return result.append(text, start);
}

std::wstring Decimal(unsigned number)
{
    std::wstring digits;
    // The body runs before the test so that 0 yields "0" and not an empty string.
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + number % 10));
        number /= 10;
    } while (number > 0);
    return digits;
}

std::wstring Hexadecimal(std::uint64_t number)
{
    std::wstring digits(16, L'0');
    for (wchar_t& digit : digits) {
        // The top four bits pick the digit and the shift brings up the next four, so 0x2F becomes
        // fourteen zeros and then 2F.
        digit = L"0123456789ABCDEF"[number >> 60];
        number <<= 4;
    }
    return digits;
}

std::size_t Utf16Length(const std::wstring& text)
{
    // Only a 32-bit wchar_t has bits above the sixteenth: those characters take a surrogate pair.
    const auto beyondBasicPlane = [](wchar_t character) { return static_cast<std::uint32_t>(character) >> 16 != 0; };
    return text.size() + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), beyondBasicPlane));
}

std::string ToUtf16LittleEndian(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(2 * Utf16Length(text));
    const auto append = [&bytes](std::uint32_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8 & 0xFF);
    };
    for (const wchar_t character : text) {
        const auto code = static_cast<std::uint32_t>(character);
        if (code > 0xFFFF) {
            // U+1F600 leaves 0xF600 after the subtraction: its upper ten bits give D83D, its lower
            // ten DE00.
            append(0xD800 + ((code - 0x10000) >> 10));
            append(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            append(code);
        }
    }
    return bytes;
}

std::wstring FromUtf16LittleEndian(const std::string& bytes)
{
    std::wstring text;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        // The casts go through unsigned char because a negative char would sign-extend and spoil
        // the unit's upper bits.
        const auto unit = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
        const bool endsPair = !text.empty() && static_cast<std::uint32_t>(text.back()) >= 0xD800 &&
                              static_cast<std::uint32_t>(text.back()) < 0xDC00 && unit >= 0xDC00 && unit < 0xE000;
        if (sizeof(wchar_t) == 4 && endsPair) {
            // A 32-bit wchar_t holds the character the pair stands for.
            const auto high = static_cast<std::uint32_t>(text.back());
            text.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            text += static_cast<wchar_t>(unit);
        }
    }
    return text;
}

}  // namespace platform
