/*
 * Converts text between UTF-16 and the ANSI code page, and compares names without regard to case.
 * Both conversions call the system twice, to measure and then to fill. FitsAnsiCodePage tells
 * beforehand whether ToAnsiCodePage would lose characters.
 */
#include "platform/text.h"

#include "platform/win32/windows.h"

namespace platform {

std::string ToAnsiCodePage(const std::wstring& text)
{
    // The system call fails on a length of zero, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const auto length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

bool FitsAnsiCodePage(const std::wstring& text)
{
    // UTF-8 as the ANSI code page holds every character, and refuses the look-alike check.
    if (text.empty() || GetACP() == CP_UTF8) {
        return true;
    }
    BOOL usedDefault = FALSE;
    // ToAnsiCodePage accepts look-alikes; here the flag turns them into the default character,
    // which sets usedDefault.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, &usedDefault);
    return size > 0 && !usedDefault;
}

std::wstring FromAnsiCodePage(const std::string& narrow)
{
    if (narrow.empty()) {
        return {};
    }
    const auto length = static_cast<int>(narrow.size());
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, text.data(), static_cast<int>(text.size()));
    return text;
}

// Negative, zero or positive as left sorts before, with or after right: the system's 1, 2 or 3,
// less 2.
int CompareNames(const std::wstring& left, const std::wstring& right)
{
    // The system's own ordinal comparison, with the uppercase table the registry matches names by.
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) -
           CSTR_EQUAL;
}

}  // namespace platform
