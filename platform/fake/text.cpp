#include "platform/text.h"

#include <algorithm>
#include <cstdint>

#include "platform/fake/fake_world.h"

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

int CompareNames(const std::wstring& left, const std::wstring& right)
{
    return fake::Folded(left).compare(fake::Folded(right));
}

}  // namespace platform
