#include "platform/profile.h"

#include <vector>

#include "platform/win32/unique_handle.h"

namespace platform::profile {

namespace {

const char kUtf16LittleEndianMark[] = "\xFF\xFE";

bool SurvivesAnsiCodePage(const std::wstring& text)
{
    if (GetACP() == CP_UTF8) {
        return true;
    }
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, &usedDefault);
    return size > 0 && !usedDefault;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    return ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
}

bool WriteNewFile(const std::wstring& path, const std::string& bytes)
{
    const win32::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file.IsValid() && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool StartsWithByteOrderMark(const std::string& bytes)
{
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

std::string AsUtf16File(const std::string& ansiText)
{
    std::string bytes = kUtf16LittleEndianMark;
    if (ansiText.empty()) {
        return bytes;
    }
    const auto length = static_cast<int>(ansiText.size());
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansiText.data(), length, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansiText.data(), length, text.data(), static_cast<int>(text.size()));
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

// The profile functions create a new file, and keep an existing one, in the ANSI code page, where a
// character the code page lacks is lost. A value that needs such a character gets a UTF-16 file,
// which they then keep; the file's other lines carry over unchanged.
void MakeRoomForUnicode(const std::wstring& file)
{
    std::string content;
    if (!ReadWholeFile(file, content)) {
        WriteNewFile(file, kUtf16LittleEndianMark);
        return;
    }
    if (StartsWithByteOrderMark(content)) {
        return;
    }
    const std::wstring converted = file + L".utf16";
    if (WriteNewFile(converted, AsUtf16File(content)) &&
        !MoveFileExW(converted.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(converted.c_str());
    }
}

}  // namespace

std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  const std::wstring& fallback)
{
    // Large enough for any path in one call; a longer value is read again in a larger buffer.
    std::vector<wchar_t> buffer(32768);
    for (;;) {
        const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                                      static_cast<DWORD>(buffer.size()), file.c_str());
        if (length + 1 < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    if (!SurvivesAnsiCodePage(value)) {
        MakeRoomForUnicode(file);
    }
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

void Flush(const std::wstring& file)
{
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

}  // namespace platform::profile
