/*
 * Reads and writes single INI values through the system's profile calls, keeping no state of its
 * own between calls.
 */
#include "platform/ini_file.h"

#include <vector>

#include "platform/win32/windows.h"

namespace platform {

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& fallback)
{
    // Large enough for any path in one call; a longer value is read again in a larger buffer.
    std::vector<wchar_t> buffer(32768);
    for (;;) {
        const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                                      static_cast<DWORD>(buffer.size()), file.c_str());
        // A cut value comes back as size - 1 characters, so 32767 from the first buffer may be
        // incomplete and is read again with 65536.
        if (length + 1 < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value)
{
    // An empty value is stored as empty: only a null pointer would delete the key, and c_str() is
    // never null.
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

void FlushIniFile(const std::wstring& file)
{
    // Three nulls write nothing and make the system flush its cached copy of the file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

}  // namespace platform
