#include "platform/text.h"

#include "platform/win32/windows.h"

namespace platform {

std::string ToAnsiCodePage(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    const auto length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

int CompareNames(const std::wstring& left, const std::wstring& right)
{
    // The system's own ordinal comparison, with the uppercase table the registry matches names by.
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) -
           CSTR_EQUAL;
}

}  // namespace platform
