#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

// Code page 1252 stands for the ANSI code page, as on Western European systems and under Wine
// here: Latin-1 but for 0x80-0x9F, where five bytes are left undefined and stand for themselves.
constexpr std::array<char16_t, 32> kHighControls{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t FromAnsiByte(unsigned char byte)
{
    return static_cast<wchar_t>(byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte);
}

// The byte of the character in the code page; none (0) for one the code page lacks.
unsigned char ToAnsiByte(wchar_t character)
{
    const auto code = static_cast<std::uint32_t>(character);
    if (code <= 0xFF && (code < 0x80 || code > 0x9F)) {
        return static_cast<unsigned char>(code);
    }
    const auto found = std::find(kHighControls.begin(), kHighControls.end(), code);
    return found == kHighControls.end() ? 0 : static_cast<unsigned char>(0x80 + (found - kHighControls.begin()));
}

}  // namespace

// Everything beyond the code page becomes the default character: the fake has no look-alikes.
std::string ToAnsiCodePage(const std::wstring& text)
{
    std::string narrow;
    for (const wchar_t character : text) {
        const unsigned char byte = ToAnsiByte(character);
        narrow += byte != 0 || character == L'\0' ? static_cast<char>(byte) : '?';
    }
    return narrow;
}

bool FitsAnsiCodePage(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t character) { return character == L'\0' || ToAnsiByte(character) != 0; });
}

std::wstring FromAnsiCodePage(const std::string& narrow)
{
    std::wstring text;
    for (const char character : narrow) {
        text += FromAnsiByte(static_cast<unsigned char>(character));
    }
    return text;
}

namespace {

// Stands for the system's uppercase table on the scripts the tests meet: Latin-1 and Latin
// Extended-A, Greek and Cyrillic small letters become capitals; ß, ı, the final sigma (as in Wine's
// table) and the rest stay as they are.
wchar_t Uppercase(wchar_t character)
{
    const auto code = static_cast<std::uint32_t>(character);
    const auto shifted = [code](std::int32_t by) { return static_cast<wchar_t>(static_cast<std::int32_t>(code) + by); };
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7) ||
        (code >= 0x3B1 && code <= 0x3CB && code != 0x3C2) || (code >= 0x430 && code <= 0x44F)) {
        return shifted(-0x20);
    }
    // Latin Extended-A pairs each capital with the small letter after it.
    const bool oddSmall = (code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177);
    const bool evenSmall = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
    if ((oddSmall && code % 2 == 1 && code != 0x131) || (evenSmall && code % 2 == 0)) {
        return shifted(-1);
    }
    switch (code) {
        case 0xFF:
            return L'\x178';
        case 0x3AC:
            return L'\x386';
        case 0x3AD:
        case 0x3AE:
        case 0x3AF:
            return shifted(-0x25);
        case 0x3CC:
            return L'\x38C';
        case 0x3CD:
        case 0x3CE:
            return shifted(-0x3F);
        default:
            break;
    }
    return code >= 0x450 && code <= 0x45F ? shifted(-0x50) : character;
}

std::wstring Folded(const std::wstring& name)
{
    std::wstring folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), Uppercase);
    return folded;
}

}  // namespace

int CompareNames(const std::wstring& left, const std::wstring& right)
{
    return Folded(left).compare(Folded(right));
}

}  // namespace platform
