#include "platform/profile.h"

#include <new>
#include <optional>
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
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        // A file too large to hold is a file that can't be read, not a reason to stop the program.
        return false;
    }
    DWORD read = 0;
    return ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
}

bool WriteAll(const win32::UniqueFile& file, const std::string& bytes)
{
    DWORD written = 0;
    return file.IsValid() && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool WriteNewFile(const std::wstring& path, const std::string& bytes, DWORD attributes)
{
    const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    return WriteAll(file, bytes);
}

// The settings file as it was before a write, to put back should the write fail part-way.
struct SavedFile {
    bool existed = false;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    std::string bytes;
};

// None when the file is there but can't be read: what can't be put back isn't written either.
std::optional<SavedFile> Save(const std::wstring& path)
{
    SavedFile saved;
    saved.attributes = GetFileAttributesW(path.c_str());
    if (saved.attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return std::nullopt;
        }
        saved.attributes = FILE_ATTRIBUTE_NORMAL;
        return saved;
    }
    saved.existed = true;
    if ((saved.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !ReadWholeFile(path, saved.bytes)) {
        return std::nullopt;
    }
    return saved;
}

void PutBack(const std::wstring& path, const SavedFile& saved)
{
    if (!saved.existed) {
        DeleteFileW(path.c_str());
        return;
    }
    std::string now;
    if (ReadWholeFile(path, now) && now == saved.bytes) {
        return;
    }
    const win32::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (WriteAll(file, saved.bytes)) {
        SetEndOfFile(file.Get());
    }
}

// Some systems' profile functions don't report a write cut short by a full medium, so a write
// that might not fit isn't started. Rewritten, the file grows by at most the new entry's
// characters in two bytes each, with its brackets, equals sign and line ends.
bool HasRoomToGrow(const std::wstring& file, std::size_t addedCharacters)
{
    const std::wstring folder = file.substr(0, file.find_last_of(L'\\') + 1);
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        return true;
    }
    return available.QuadPart >= 2 * (addedCharacters + 8);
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
// which they then keep; the file's other lines carry over unchanged. False when the file can't
// be made ready, leaving it as it was.
bool MakeRoomForUnicode(const std::wstring& file, const SavedFile& saved)
{
    if (!saved.existed) {
        return WriteNewFile(file, kUtf16LittleEndianMark, FILE_ATTRIBUTE_NORMAL);
    }
    if (StartsWithByteOrderMark(saved.bytes)) {
        return true;
    }
    // The new version is written beside the file and swapped in whole, keeping the file's
    // attributes; what an interrupted earlier run left under that name is of no use.
    const std::wstring converted = file + L".utf16";
    DeleteFileW(converted.c_str());
    const DWORD attributes =
        saved.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (!WriteNewFile(converted, AsUtf16File(saved.bytes), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL)) {
        DeleteFileW(converted.c_str());
        return false;
    }
    if (ReplaceFileW(file.c_str(), converted.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileW(converted.c_str());
        return false;
    }
    // A swap that failed half-way took the file away: its converted copy takes its place.
    return MoveFileW(converted.c_str(), file.c_str()) != FALSE;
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
    const std::optional<SavedFile> saved = Save(file);
    // A read-only settings file stays as it is, also where the system would let it be replaced.
    if (!saved || (saved->attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    // The profile functions rewrite the file in place: a write that fails part-way on a full medium
    // leaves it cut short, its other sections lost, unless its bytes are put back.
    const bool written = (SurvivesAnsiCodePage(value) || MakeRoomForUnicode(file, *saved)) &&
                         HasRoomToGrow(file, section.size() + key.size() + value.size()) &&
                         WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
    if (!written) {
        PutBack(file, *saved);
    }
    return written;
}

void Flush(const std::wstring& file)
{
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

}  // namespace platform::profile
