#include "launcher/settings_file.h"

#include <new>
#include <optional>
#include <vector>

#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/whole_files.h"

namespace launcher {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf16BigEndianMark = "\xFE\xFF";
const std::wstring kCopySuffix = L".new";
// Each leftover of a killed run holds one name; only planted files could take them all.
constexpr unsigned kMostCopyNames = 1000;
// No value read from a profile holds a line end.
const std::wstring kNoValue = L"\n";

// The settings file as it was before the write.
struct KeptFile {
    bool existed = false;
    platform::FileAttributes attributes;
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
    using platform::FileAttributes;
    if (entry->attributes.HasAny(FileAttributes::kReadOnly | FileAttributes::kDirectory |
                                 FileAttributes::kReparsePoint)) {
        return std::nullopt;
    }
    // What can't be read whole can't be checked in the copy either.
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    return KeptFile{true, entry->attributes, std::move(*bytes)};
}

bool IsUnicodeFile(const std::string& bytes)
{
    return bytes.starts_with(kUtf16Mark) || bytes.starts_with(kUtf16BigEndianMark) || bytes.starts_with("\xEF\xBB\xBF");
}

// The profile functions write a new file, and keep an existing one, in the ANSI code page, where a
// character the code page lacks is lost; they keep a UTF-16 file in UTF-16.
bool NeedsUtf16(const KeptFile& kept, const std::wstring& value)
{
    return !platform::FitsAnsiCodePage(value) && !IsUnicodeFile(kept.bytes);
}

// What the copy holds before the entry is written: the file's bytes, or its text in UTF-16 when
// the value needs it.
std::string CopyContent(const KeptFile& kept, const std::wstring& value)
{
    if (!NeedsUtf16(kept, value)) {
        return kept.bytes;
    }
    return kUtf16Mark + platform::ToUtf16LittleEndian(platform::FromAnsiCodePage(kept.bytes));
}

platform::FileAttributes KeptAttributes(const KeptFile& kept)
{
    using platform::FileAttributes;
    return {kept.attributes.mask & (FileAttributes::kHidden | FileAttributes::kSystem | FileAttributes::kArchive)};
}

// Beside the file, under the first name nothing holds: what an earlier run left is never touched.
std::optional<std::wstring> CreateBeside(const std::wstring& path, const std::string& bytes,
                                         platform::FileAttributes attributes)
{
    for (unsigned number = 1; number <= kMostCopyNames; ++number) {
        const std::wstring name = path + kCopySuffix + (number == 1 ? L"" : L"." + platform::Decimal(number));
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

// A file's text in its own units, so that no decoding can hide a changed byte: each UTF-16 code
// unit after a UTF-16 mark, else each byte as it is.
std::wstring Units(const std::string& bytes)
{
    if (bytes.starts_with(kUtf16Mark)) {
        return platform::FromUtf16LittleEndian(bytes.substr(kUtf16Mark.size()));
    }
    if (bytes.starts_with(kUtf16BigEndianMark)) {
        std::string swapped = bytes.substr(kUtf16BigEndianMark.size());
        for (std::size_t at = 0; at + 1 < swapped.size(); at += 2) {
            std::swap(swapped[at], swapped[at + 1]);
        }
        return platform::FromUtf16LittleEndian(swapped);
    }
    std::wstring units;
    for (const char byte : bytes) {
        units += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    }
    return units;
}

std::wstring Trimmed(const std::wstring& text)
{
    constexpr const wchar_t* kSpace = L" \t\v\f\x1A";
    const auto first = text.find_first_not_of(kSpace);
    return first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// One line of an INI file as the profile functions keep it: a section's name in its brackets, or
// a name and value (or a bare text), without the spaces around them that they drop.
struct Entry {
    std::wstring section;  // the section the entry lies in, empty for a section line
    std::wstring name;
    std::wstring value;
    bool hasValue = false;

    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const std::string& bytes)
{
    const std::wstring text = Units(bytes);
    std::vector<Entry> entries;
    std::wstring section;
    std::wstring::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of(L"\r\n", start);
        end = end == std::wstring::npos ? text.size() : end;
        const std::wstring line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        const auto sectionEnd = line.find_last_of(L']');
        if (line.front() == L'[' && sectionEnd != std::wstring::npos) {
            section = line.substr(1, sectionEnd - 1);
            entries.push_back({L"", line.substr(0, sectionEnd + 1), L"", false});
            continue;
        }
        const auto equals = line.find(L'=');
        if (equals == std::wstring::npos) {
            entries.push_back({section, line, L"", false});
        } else {
            entries.push_back({section, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), true});
        }
    }
    return entries;
}

bool IsTheEntry(const Entry& entry, const std::wstring& section, const std::wstring& key)
{
    return entry.hasValue && platform::CompareNames(entry.section, section) == 0 &&
           platform::CompareNames(entry.name, key) == 0;
}

// Every entry the copy held before the write is still there, in its order, with the same units;
// the entry being written aside. A profile function that misread the file's encoding, or a write a
// full medium cut short, fails this.
bool KeepsEveryEntry(const std::string& before, const std::string& after, const std::wstring& section,
                     const std::wstring& key)
{
    const std::vector<Entry> kept = Entries(after);
    auto next = kept.begin();
    for (const Entry& entry : Entries(before)) {
        if (IsTheEntry(entry, section, key)) {
            continue;
        }
        while (next != kept.end() && !(*next == entry)) {
            ++next;
        }
        if (next == kept.end()) {
            return false;
        }
        ++next;
    }
    return true;
}

// The entry goes into the copy through the profile functions; the copy's object is released before
// the copy is read back, which makes them read the file anew.
bool WriteEntryInto(const std::wstring& copy, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value)
{
    {
        platform::TIniFile settings(copy);
        try {
            settings.WriteString(section, key, value);
        } catch (const platform::EIniFileException&) {
            return false;
        }
    }
    return platform::TIniFile(copy).ReadString(section, key, kNoValue) == value;
}

// The profile functions end every line they write, and keep an old last line as it was: a write
// cut short loses a line end, or part of a line.
bool EndsWhole(const std::string& before, const std::string& after)
{
    const std::vector<Entry> entriesBefore = Entries(before);
    const std::vector<Entry> entriesAfter = Entries(after);
    return Units(after).ends_with(L'\n') ||
           (!entriesBefore.empty() && !entriesAfter.empty() && entriesBefore.back() == entriesAfter.back());
}

bool WrittenWhole(const std::wstring& copy, const std::string& before, const std::wstring& section,
                  const std::wstring& key, const std::wstring& value)
{
    if (!WriteEntryInto(copy, section, key, value)) {
        return false;
    }
    try {
        const std::optional<std::string> after = platform::ReadWholeFile(copy);
        return after && EndsWhole(before, *after) && KeepsEveryEntry(before, *after, section, key);
    } catch (const std::bad_alloc&) {
        // A copy too large to check in memory isn't swapped in, and goes.
        return false;
    }
}

// The copy takes the file's name in one step: a swap that keeps the file's attributes, or, for a
// missing file, a move onto a name nothing holds (not even a dangling link).
bool SwapIn(const std::wstring& path, const KeptFile& kept, const std::wstring& copy)
{
    if (!kept.existed) {
        if (platform::MoveToFreeName(copy, path)) {
            return true;
        }
        platform::DeleteFileNotThroughLink(copy);
        return false;
    }
    if (platform::ReplaceFileKeepingAttributes(path, copy)) {
        return true;
    }
    // The copy goes unless a swap left half-way made it the only one left.
    const std::optional<platform::PathEntry> entry = platform::LookAt(path);
    if (entry && !entry->missing) {
        platform::DeleteFileNotThroughLink(copy);
    }
    return false;
}

bool WriteThroughCopy(const std::wstring& path, const KeptFile& kept, const std::wstring& section,
                      const std::wstring& key, const std::wstring& value)
{
    const std::string before = CopyContent(kept, value);
    const std::optional<std::wstring> copy = CreateBeside(path, before, KeptAttributes(kept));
    if (!copy) {
        return false;
    }
    if (!WrittenWhole(*copy, before, section, key, value)) {
        platform::DeleteFileNotThroughLink(*copy);
        return false;
    }
    return SwapIn(path, kept, *copy);
}

}  // namespace

bool WriteSettingsEntry(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value)
{
    // Nothing to write spares the medium, and keeps the start as quick as the shell's.
    if (settings.ReadString(section, key, kNoValue) == value) {
        return true;
    }
    const std::wstring& path = settings.FileName();
    const std::optional<KeptFile> kept = Keep(path);
    if (!kept) {
        return false;
    }
    try {
        return WriteThroughCopy(path, *kept, section, key, value);
    } catch (const std::bad_alloc&) {
        // A file too large to copy in memory is left as it was, not a reason to stop the program.
        return false;
    }
}

}  // namespace launcher
