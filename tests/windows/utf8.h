/*
 * Converts between UTF-16 and UTF-8 with two calls each way, the first measuring the result and
 * the second filling a string of that size.
 */
#pragma once

// UTF-8 for what the test programs print and record.

#include <string>

#include "platform/win32/windows.h"

namespace windows_tests {

inline std::string Utf8(const std::wstring& text)
{
    const auto length = static_cast<int>(text.size());
    // With an explicit length, no terminating null is counted: "é" goes in as one wide character
    // and measures two bytes.
    std::string narrow(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), static_cast<int>(narrow.size()), nullptr,
                        nullptr);
    return narrow;
}

inline std::wstring FromUtf8(const std::string& text)
{
    const auto length = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

}  // namespace windows_tests
