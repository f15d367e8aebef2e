#include "platform/text.h"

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

}  // namespace platform
