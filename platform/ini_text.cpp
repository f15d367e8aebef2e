/*
 * Turns the bytes of an INI file into lines that remember where they lay, and finds sections and
 * entries among those lines. ReadIniText picks the encoding from the mark, cuts the bytes at line
 * ends and decodes each line by itself. FindIniEntry then works on the decoded text alone and
 * answers with line numbers, through which a caller gets back to byte offsets for an edit in
 * place. EncodeIniText and IniMark go the other way, from text to bytes in the same encoding.
 * Nothing here keeps state between calls.
 */
#include "platform/ini_text.h"

#include <cstdint>

#include "platform/text.h"

namespace platform {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf16BigEndianMark = "\xFE\xFF";
const std::string kUtf8Mark = "\xEF\xBB\xBF";
constexpr const wchar_t* kSpaces = L" \t";

// Swapping is its own inverse, so this serves both the decoding and the encoding of big-endian
// text. An odd last byte has no partner and stays where it is.
std::string Swapped(std::string bytes)
{
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        std::swap(bytes[at], bytes[at + 1]);
    }
    return bytes;
}

// As Wine reads a file with a UTF-8 mark: a byte that starts no valid sequence becomes U+FFFD.
std::wstring FromUtf8(const std::string& bytes)
{
    std::wstring text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // The lead byte's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3.
        // Anything else gets 0, a stray continuation byte and the lead of a four-byte sequence
        // included, so such a sequence comes out as four U+FFFD.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        // The length check comes first, so that a sequence cut off by the end of the bytes is
        // never read past it.
        bool valid = length != 0 && at + length <= bytes.size();
        for (std::size_t next = 1; valid && next < length; ++next) {
            valid = (static_cast<unsigned char>(bytes[at + next]) & 0xC0) == 0x80;
        }
        if (!valid) {
            text += L'\xFFFD';
            // Moves on by one byte only, so that a valid character right after a broken lead byte
            // is still read.
            ++at;
            continue;
        }
        // Keeps the lead byte's payload bits, then appends six from each continuation byte. C3 A9:
        // C3 & 1F is 3, and 3 << 6 | 29 gives E9.
        std::uint32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t next = 1; next < length; ++next) {
            code = code << 6 | (static_cast<unsigned char>(bytes[at + next]) & 0x3F);
        }
        text += static_cast<wchar_t>(code);
        at += length;
    }
    return text;
}

// Characters of the basic plane only, as a folder's name is.
std::string ToUtf8(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t character : text) {
        const auto code = static_cast<std::uint32_t>(character);
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | code >> 6);
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            bytes += static_cast<char>(0xE0 | code >> 12);
            bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

// Expects bytes without their mark, which ReadIniText has already stepped over.
std::wstring Decoded(const std::string& bytes, IniEncoding encoding)
{
    switch (encoding) {
        case IniEncoding::kUtf16:
            return FromUtf16LittleEndian(bytes);
        case IniEncoding::kUtf16BigEndian:
            return FromUtf16LittleEndian(Swapped(bytes));
        case IniEncoding::kUtf8:
            return FromUtf8(bytes);
        case IniEncoding::kAnsi:
            break;
    }
    return FromAnsiCodePage(bytes);
}

std::size_t UnitSize(IniEncoding encoding)
{
    return encoding == IniEncoding::kUtf16 || encoding == IniEncoding::kUtf16BigEndian ? 2 : 1;
}

// The code unit at `at`: a byte, or a UTF-16 unit. A line end is one unit in every encoding, and no
// byte of a multibyte character in UTF-8 or in an ANSI code page is a CR or an LF.
wchar_t UnitAt(const std::string& bytes, std::size_t at, IniEncoding encoding)
{
    // For UTF-16 both `at` and `at + 1` must lie inside the bytes; ReadIniText sees to it by
    // stopping at a whole number of units.
    const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(bytes[at + offset]); };
    switch (encoding) {
        case IniEncoding::kUtf16:
            return static_cast<wchar_t>(byte(0) | byte(1) << 8);
        case IniEncoding::kUtf16BigEndian:
            return static_cast<wchar_t>(byte(0) << 8 | byte(1));
        case IniEncoding::kAnsi:
        case IniEncoding::kUtf8:
            break;
    }
    return static_cast<wchar_t>(byte(0));
}

// Strips spaces and tabs only, at both ends; text made of nothing else gives an empty string,
// which FindIniEntry relies on to tell a blank line.
std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(kSpaces);
    return first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

}  // namespace

IniEncoding IniEncodingOf(const std::string& bytes, IniMarks marks)
{
    if (bytes.starts_with(kUtf16Mark)) {
        return IniEncoding::kUtf16;
    }
    if (marks == IniMarks::kUtf16Only) {
        return IniEncoding::kAnsi;
    }
    return bytes.starts_with(kUtf16BigEndianMark) ? IniEncoding::kUtf16BigEndian
           : bytes.starts_with(kUtf8Mark)         ? IniEncoding::kUtf8
                                                  : IniEncoding::kAnsi;
}

// The offsets in each line count from the start of `bytes`, the mark included, so they can be used
// on the file's bytes directly. Bytes that end with a line end give no empty line after it.
IniText ReadIniText(const std::string& bytes, IniMarks marks)
{
    IniText ini;
    ini.encoding = IniEncodingOf(bytes, marks);
    const std::size_t unit = UnitSize(ini.encoding);
    // Rounded down to whole units: a UTF-16 file of 7 bytes is read up to 6, the odd byte
    // belonging to no line.
    const std::size_t end = bytes.size() - (bytes.size() % unit);
    std::size_t start = IniMark(ini.encoding).size();
    while (start < end) {
        std::size_t at = start;
        while (at < end && UnitAt(bytes, at, ini.encoding) != L'\r' && UnitAt(bytes, at, ini.encoding) != L'\n') {
            at += unit;
        }
        // Steps over a CR, then over an LF, so that CR LF counts as one line end. For "a\r\nb" in
        // one-byte units the first line has start 0, end 1 and next 3, and the second starts at 3.
        // The last line may have no line end; its `next` then equals its `end`.
        std::size_t next = at;
        if (next < end && UnitAt(bytes, next, ini.encoding) == L'\r') {
            next += unit;
        }
        if (next < end && UnitAt(bytes, next, ini.encoding) == L'\n' && (next == at || next == at + unit)) {
            next += unit;
        }
        ini.lines.push_back({Decoded(bytes.substr(start, at - start), ini.encoding), start, at, next});
        start = next;
    }
    return ini;
}

// The counterpart of Decoded. It adds neither a mark nor line ends: a caller that starts a new
// file puts IniMark in front itself.
std::string EncodeIniText(const std::wstring& text, IniEncoding encoding)
{
    switch (encoding) {
        case IniEncoding::kUtf16:
            return ToUtf16LittleEndian(text);
        case IniEncoding::kUtf16BigEndian:
            return Swapped(ToUtf16LittleEndian(text));
        case IniEncoding::kUtf8:
            return ToUtf8(text);
        case IniEncoding::kAnsi:
            break;
    }
    return ToAnsiCodePage(text);
}

std::string IniMark(IniEncoding encoding)
{
    switch (encoding) {
        case IniEncoding::kUtf16:
            return kUtf16Mark;
        case IniEncoding::kUtf16BigEndian:
            return kUtf16BigEndianMark;
        case IniEncoding::kUtf8:
            return kUtf8Mark;
        case IniEncoding::kAnsi:
            break;
    }
    return "";
}

// Text after the last `]` is ignored, so "[a] x" names "a" and "[a]b]" names "a]b". The name is
// trimmed again inside the brackets: "[ a ]" is "a" too.
std::optional<std::wstring> IniSectionName(const std::wstring& line)
{
    const std::wstring trimmed = Trimmed(line);
    const auto close = trimmed.find_last_of(L']');
    if (!trimmed.starts_with(L'[') || close == std::wstring::npos) {
        return std::nullopt;
    }
    return Trimmed(trimmed.substr(1, close - 1));
}

// With lines "[a]", "x=1", "" and "[b]", looking for y in a gives section 0, no key and last 1, so
// a new entry goes before the blank line. `last` means something only when `section` is set. When
// the key is found, `last` is its line as well.
IniPlace FindIniEntry(const IniText& ini, const std::wstring& section, const std::wstring& key)
{
    IniPlace place;
    for (std::size_t at = 0; at < ini.lines.size(); ++at) {
        const std::wstring& line = ini.lines[at].text;
        // The header test comes before the search for `=`, so a line such as "[x]=1" starts a
        // section and is never taken for an entry.
        if (const std::optional<std::wstring> name = IniSectionName(line)) {
            // The next header ends the search whatever its name, so a second section of the same
            // name is never looked into.
            if (place.section) {
                break;
            }
            if (CompareNames(*name, section) == 0) {
                place.section = place.last = at;
            }
            continue;
        }
        if (!place.section || Trimmed(line).empty()) {
            continue;
        }
        // Advances for a line without `=` too, so that an added key lands after all the text of
        // the section.
        place.last = at;
        const auto equals = line.find(L'=');
        if (equals != std::wstring::npos && CompareNames(Trimmed(line.substr(0, equals)), key) == 0) {
            place.key = at;
            // The first match wins; a repeated key further down is not seen.
            break;
        }
    }
    return place;
}

// Cuts at the first `=`, as FindIniEntry does, so a value may hold more of them: "k = a=b" gives
// "a=b". A line without `=` gives an empty value. Quotes are left in place.
std::wstring IniEntryValue(const std::wstring& line)
{
    const auto equals = line.find(L'=');
    return equals == std::wstring::npos ? L"" : Trimmed(line.substr(equals + 1));
}

}  // namespace platform
