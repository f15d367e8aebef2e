#include "platform/ini_file.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/win32/windows.h"

namespace platform {

namespace {

// Characters enough for any list read from the file: each stands for at least one byte of the
// file, and the NULs for its line ends. Each call reads the whole file again (Wine parses it anew
// while its last write is under two seconds old), so a list that doesn't fit the first buffer is
// read again in one that holds the file.
std::size_t ListSizeFor(const std::wstring& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) || data.nFileSizeHigh != 0) {
        return 0;
    }
    return std::size_t{data.nFileSizeLow} + 4;
}

// A list of texts each ended by a NUL, the list by a second one, as the profile functions give
// lists; `read` fills a buffer and returns the length as they do, the size less two when it's cut.
std::vector<std::wstring> ReadList(const std::wstring& file, const std::function<DWORD(wchar_t*, DWORD)>& read)
{
    std::vector<wchar_t> buffer(32768);
    DWORD length = 0;
    while ((length = read(buffer.data(), static_cast<DWORD>(buffer.size()))) + 2 >= buffer.size()) {
        buffer.resize(std::max(buffer.size() * 2, ListSizeFor(file)));
    }
    std::vector<std::wstring> texts;
    for (const wchar_t* at = buffer.data(); at < buffer.data() + length && *at != L'\0';) {
        texts.emplace_back(at);
        at += texts.back().size() + 1;
    }
    return texts;
}

}  // namespace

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

std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file)
{
    return ReadList(
        file, [&](wchar_t* buffer, DWORD size) { return GetPrivateProfileSectionNamesW(buffer, size, file.c_str()); });
}

std::vector<std::wstring> ReadIniSection(const std::wstring& file, const std::wstring& section)
{
    return ReadList(file, [&](wchar_t* buffer, DWORD size) {
        return GetPrivateProfileSectionW(section.c_str(), buffer, size, file.c_str());
    });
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
