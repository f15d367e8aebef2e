#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace platform {

// Latin-1 stands for the ANSI code page; everything beyond it becomes the default character.
std::string ToAnsiCodePage(const std::wstring& text)
{
    std::string narrow;
    for (const wchar_t character : text) {
        narrow += static_cast<std::uint32_t>(character) <= 0xFF ? static_cast<char>(character) : '?';
    }
    return narrow;
}

bool FitsAnsiCodePage(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t character) { return static_cast<std::uint32_t>(character) <= 0xFF; });
}

std::wstring FromAnsiCodePage(const std::string& narrow)
{
    std::wstring text;
    for (const char character : narrow) {
        text += static_cast<wchar_t>(static_cast<unsigned char>(character));
    }
    return text;
}

namespace {

// Latin-1 stands for the system's uppercase table: small letters, accented ones included, become
// capitals; ÿ and the rest of the text stay as they are.
std::wstring Folded(const std::wstring& name)
{
    std::wstring folded = name;
    for (wchar_t& character : folded) {
        const bool latinSmall =
            (character >= L'a' && character <= L'z') || (character >= 0xE0 && character <= 0xFE && character != 0xF7);
        if (latinSmall) {
            character = static_cast<wchar_t>(character - 0x20);
        }
    }
    return folded;
}

}  // namespace

int CompareNames(const std::wstring& left, const std::wstring& right)
{
    return Folded(left).compare(Folded(right));
}

}  // namespace platform
