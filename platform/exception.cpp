/*
 * Puts a value into a message pattern: the first %s is replaced, and a pattern without one comes
 * back unchanged.
 */
#include "platform/exception.h"

namespace platform {

std::wstring FillIn(const std::wstring& pattern, const std::wstring& value)
{
    std::wstring text = pattern;
    const auto at = text.find(L"%s");
    if (at != std::wstring::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

}  // namespace platform
