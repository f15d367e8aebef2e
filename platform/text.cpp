#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace platform {

std::wstring ReplaceStr(const std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    if (from.empty()) {
        return text;
    }
    std::wstring result;
    std::wstring::size_type start = 0;
    for (auto at = text.find(from); at != std::wstring::npos; at = text.find(from, start)) {
        result.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    return result.append(text, start);
}

std::size_t Utf16Length(const std::wstring& text)
{
    // Only a 32-bit wchar_t has bits above the sixteenth: those characters take a surrogate pair.
    const auto beyondBasicPlane = [](wchar_t character) { return static_cast<std::uint32_t>(character) >> 16 != 0; };
    return text.size() + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), beyondBasicPlane));
}

}  // namespace platform
