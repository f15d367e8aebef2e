#include "launcher/settings_file.h"

#include <algorithm>
#include <new>
#include <optional>

#include "platform/exception.h"
#include "platform/file_operations.h"
#include "platform/folder_listing.h"
#include "platform/text.h"

namespace launcher {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";
const std::wstring kConvertedSuffix = L".utf16";
// Each leftover of a killed conversion holds one name; only planted files could take them all.
constexpr int kMostConvertedNames = 1000;

// The settings file as it was before the write, to put back should the write fail.
struct KeptFile {
    bool existed = false;
    std::uint32_t attributes = 0;
    std::string bytes;
};

// None when the file is to be left alone.
std::optional<KeptFile> Keep(const std::wstring& path)
{
    const std::optional<platform::PathEntry> entry = platform::LookAt(path);
    if (!entry) {
        return std::nullopt;
    }
    if (entry->missing) {
        return KeptFile{};
    }
    // A read-only file stays as it is, also where the system would let it be written; a link is
    // neither written through nor replaced, whatever it leads to.
    constexpr std::uint32_t kLeftAlone =
        platform::kReadOnlyAttribute | platform::DirectoryEntry::kDirectory | platform::DirectoryEntry::kReparsePoint;
    if ((entry->attributes & kLeftAlone) != 0) {
        return std::nullopt;
    }
    // What can't be put back isn't written either.
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    return KeptFile{true, entry->attributes, std::move(*bytes)};
}

bool IsUnicodeFile(const std::string& bytes)
{
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

// The profile functions write a new file, and keep an existing one, in the ANSI code page, where a
// character the code page lacks is lost; they keep a UTF-16 file in UTF-16.
bool NeedsUtf16(const KeptFile& kept, const std::wstring& value)
{
    return !platform::FitsAnsiCodePage(value) && !IsUnicodeFile(kept.bytes);
}

std::uint32_t KeptAttributes(const KeptFile& kept)
{
    return kept.attributes & (platform::kHiddenAttribute | platform::kSystemAttribute | platform::kArchiveAttribute);
}

// std::to_wstring would bring the C library's formatted output into the program, a tenth of its size.
std::wstring Decimal(int number)
{
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + number % 10));
        number /= 10;
    } while (number > 0);
    return digits;
}

// Beside the file, under the first name nothing holds: what an earlier run left is never touched.
std::optional<std::wstring> CreateBeside(const std::wstring& path, const std::string& bytes, std::uint32_t attributes)
{
    for (int number = 1; number <= kMostConvertedNames; ++number) {
        const std::wstring name = path + kConvertedSuffix + (number == 1 ? L"" : L"." + Decimal(number));
        switch (platform::CreateNewFile(name, bytes, attributes)) {
            case platform::Creation::kCreated:
                return name;
            case platform::Creation::kNameTaken:
                break;
            case platform::Creation::kFailed:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ConvertToUtf16(const std::wstring& path, const KeptFile& kept)
{
    const std::string converted = kUtf16Mark + platform::ToUtf16LittleEndian(platform::FromAnsiCodePage(kept.bytes));
    const std::optional<std::wstring> copy = CreateBeside(path, converted, KeptAttributes(kept));
    if (!copy) {
        return false;
    }
    if (platform::ReplaceFileKeepingAttributes(path, *copy)) {
        return true;
    }
    // The copy goes unless a swap left half-way made it the only one left.
    const std::optional<platform::PathEntry> entry = platform::LookAt(path);
    if (entry && !entry->missing) {
        platform::DeleteFileNotThroughLink(*copy);
    }
    return false;
}

// The file in the encoding the value needs, its content unchanged: created when missing (so that
// nothing is ever written through a dangling link), converted when it is ANSI and must be UTF-16.
bool MakeReady(const std::wstring& path, const KeptFile& kept, const std::wstring& value)
{
    if (!kept.existed) {
        return platform::CreateNewFile(path, NeedsUtf16(kept, value) ? kUtf16Mark : "", 0) ==
               platform::Creation::kCreated;
    }
    return !NeedsUtf16(kept, value) || ConvertToUtf16(path, kept);
}

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Wine's profile functions don't report a write cut short by a full medium, so a write that might
// not fit isn't started. They rewrite the whole file, each line ending in CR LF: it grows at most by
// one character per line end it has, one more for a last line without one, and the new entry with
// its brackets, equals sign and line ends, two bytes a character in UTF-16.
bool HasRoomFor(const std::wstring& path, const KeptFile& kept, const std::wstring& section, const std::wstring& key,
                const std::wstring& value)
{
    const std::optional<std::uint64_t> space = platform::FreeSpace(FolderOf(path));
    const auto lineEnds = static_cast<std::size_t>(std::count(kept.bytes.begin(), kept.bytes.end(), '\n'));
    const std::size_t characters =
        lineEnds + 1 + platform::Utf16Length(section) + platform::Utf16Length(key) + platform::Utf16Length(value) + 8;
    return !space || *space >= 2 * characters;
}

bool Store(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
           const std::wstring& value)
{
    try {
        settings.WriteString(section, key, value);
        return true;
    } catch (const platform::Exception&) {
        return false;
    }
}

void PutBack(const std::wstring& path, const KeptFile& kept)
{
    if (!kept.existed) {
        platform::DeleteFileNotThroughLink(path);
        return;
    }
    if (platform::ReadWholeFile(path) == kept.bytes) {
        return;
    }
    if (!platform::RewriteFile(path, kept.bytes)) {
        // Gone in a swap left half-way: made anew.
        platform::CreateNewFile(path, kept.bytes, KeptAttributes(kept));
    }
}

}  // namespace

bool WriteSettingsEntry(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value)
{
    const std::wstring& path = settings.FileName();
    const std::optional<KeptFile> kept = Keep(path);
    if (!kept) {
        return false;
    }
    bool ready = false;
    bool written = false;
    try {
        ready = MakeReady(path, *kept, value);
        written = ready && HasRoomFor(path, *kept, section, key, value) && Store(settings, section, key, value);
    } catch (const std::bad_alloc&) {
        // A file too large to convert in memory is left as it was, not a reason to stop the program.
    }
    // A missing file that couldn't be created is someone else's name, if anything's.
    if (!written && (kept->existed || ready)) {
        PutBack(path, *kept);
    }
    return written;
}

}  // namespace launcher
