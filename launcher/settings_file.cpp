#include "launcher/settings_file.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "platform/exception.h"
#include "platform/ini_text.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/whole_files.h"

namespace launcher {

namespace {

// Enough for the rare writer that changes the file while the launcher edits it.
constexpr int kMostAttempts = 4;
// No value read from a profile holds a line end.
const std::wstring kNoValue = L"\n";

// kMisread: the profile functions read the copy otherwise than intended, in this reading of the file.
enum class Outcome { kWritten, kNotWritten, kChangedMeanwhile, kMisread };

struct Entry {
    const std::wstring& section;
    const std::wstring& key;
    const std::wstring& value;
};

// The section names a reading finds in the file.
std::vector<std::wstring> SectionNames(const std::string& bytes, platform::IniMarks marks)
{
    std::vector<std::wstring> names;
    for (const platform::IniLine& line : platform::ReadIniText(bytes, marks).lines) {
        if (const std::optional<std::wstring> name = platform::IniSectionName(line.text)) {
            names.push_back(*name);
        }
    }
    return names;
}

// The readings the profile functions may make of the file: Windows' honours only the UTF-16 mark,
// Wine's a UTF-8 or big-endian one too. For a file with such a mark, the reading whose sections the
// system lists comes first; the check of the copy tells which one holds.
std::vector<platform::IniMarks> Readings(const std::wstring& path, const std::string& bytes)
{
    using platform::IniMarks;
    const bool marksDiffer =
        platform::IniEncodingOf(bytes, IniMarks::kUtf16Only) != platform::IniEncodingOf(bytes, IniMarks::kEvery);
    if (!marksDiffer) {
        return {IniMarks::kUtf16Only};
    }
    if (SectionNames(bytes, IniMarks::kEvery) == platform::ReadIniSectionNames(path)) {
        return {IniMarks::kEvery, IniMarks::kUtf16Only};
    }
    return {IniMarks::kUtf16Only, IniMarks::kEvery};
}

// A file read in the ANSI code page that can't hold the folder's name goes to UTF-16.
bool NeedsUtf16(const std::string& bytes, platform::IniMarks marks, const std::wstring& value)
{
    return platform::IniEncodingOf(bytes, marks) == platform::IniEncoding::kAnsi && !platform::FitsAnsiCodePage(value);
}

// The file's bytes, or its text in UTF-16 where the folder needs it, otherwise as the profile
// functions read it.
std::string InEncodingForValue(const std::string& bytes, platform::IniMarks marks, const std::wstring& value)
{
    using platform::IniEncoding;
    if (!NeedsUtf16(bytes, marks, value)) {
        return bytes;
    }
    return platform::IniMark(IniEncoding::kUtf16) + platform::ToUtf16LittleEndian(platform::FromAnsiCodePage(bytes));
}

// The file's bytes with the entry's line changed, or the line added after its section's last line,
// or the section added at the end, where the profile functions look for it; every other byte kept.
std::string Edited(const std::string& original, platform::IniMarks marks, const Entry& entry)
{
    const std::string bytes = InEncodingForValue(original, marks, entry.value);
    const platform::IniText ini = platform::ReadIniText(bytes, marks);
    const auto encoded = [&](const std::wstring& text) { return platform::EncodeIniText(text, ini.encoding); };
    const std::wstring line = entry.key + L"=" + entry.value;
    const platform::IniPlace place = platform::FindIniEntry(ini, entry.section, entry.key);
    if (place.key) {
        const platform::IniLine& old = ini.lines[*place.key];
        return bytes.substr(0, old.start) + encoded(line) + bytes.substr(old.end);
    }
    // New lines end as the line before them does, or in CR LF as the profile functions end theirs.
    const platform::IniLine* last = nullptr;
    if (place.section) {
        last = &ini.lines[place.last];
    } else if (!ini.lines.empty()) {
        last = &ini.lines.back();
    }
    const std::string lineEnd =
        last != nullptr && last->next != last->end ? bytes.substr(last->end, last->next - last->end) : encoded(L"\r\n");
    const std::size_t at = last != nullptr ? last->next : bytes.size();
    const std::string ended = last != nullptr && last->next == last->end ? lineEnd : "";
    const std::string added = place.section ? encoded(line) + lineEnd
                                            : encoded(L"[" + entry.section + L"]") + lineEnd + encoded(line) + lineEnd;
    return bytes.substr(0, at) + ended + added + bytes.substr(at);
}

bool IsEntryLine(const std::wstring& line, const std::wstring& key)
{
    const auto equals = line.find(L'=');
    if (equals == std::wstring::npos) {
        return false;
    }
    std::wstring name = line.substr(0, equals);
    name.erase(name.find_last_not_of(L" \t") + 1);
    name.erase(0, name.find_first_not_of(L" \t"));
    return platform::CompareNames(name, key) == 0;
}

// A section's lines as the profile functions give them, the entry's own left out.
std::vector<std::wstring> OtherLines(const std::wstring& file, const std::wstring& section, const Entry& entry)
{
    std::vector<std::wstring> lines = platform::ReadIniSection(file, section);
    if (platform::CompareNames(section, entry.section) == 0) {
        std::erase_if(lines, [&](const std::wstring& line) { return IsEntryLine(line, entry.key); });
    }
    return lines;
}

// Which sections the copy's check reads besides their names: a copy in the file's own encoding
// differs from the file only where the entry's line goes, which no other section's reading takes
// in; a converted copy differs anywhere. Each read goes through the whole file, so reading every
// section of a file of many would make a start cost many times what the write itself costs.
enum class Compared { kTheEntrysSection, kEverySection };

// The system's own reading decides: the entry reads back as written, the file's sections are the
// old ones (the entry's added where missing), and every other entry reads as in the old file (none
// for a new one).
bool ReadsAsIntended(const std::optional<std::wstring>& old, const std::wstring& copy, const Entry& entry,
                     Compared compared)
{
    if (platform::ReadIniString(copy, entry.section, entry.key, kNoValue) != entry.value) {
        return false;
    }
    std::vector<std::wstring> sections;
    if (old) {
        sections = platform::ReadIniSectionNames(*old);
    }
    if (std::none_of(sections.begin(), sections.end(),
                     [&](const std::wstring& name) { return platform::CompareNames(name, entry.section) == 0; })) {
        sections.push_back(entry.section);
    }
    if (platform::ReadIniSectionNames(copy) != sections) {
        return false;
    }
    if (compared == Compared::kTheEntrysSection) {
        sections = {entry.section};
    }
    return std::all_of(sections.begin(), sections.end(), [&](const std::wstring& section) {
        return OtherLines(copy, section, entry) ==
               (old ? OtherLines(*old, section, entry) : std::vector<std::wstring>{});
    });
}

platform::FileAttributes KeptAttributes(const std::optional<platform::HeldFile>& held)
{
    using platform::FileAttributes;
    if (!held) {
        return {};
    }
    return {held->Attributes().mask & (FileAttributes::kHidden | FileAttributes::kSystem | FileAttributes::kArchive)};
}

// Where the folder takes no new file but the file itself is writable: the profile functions write
// it in place, as a plain profile write would; a kill meanwhile can cut the file.
Outcome WriteInPlace(const std::wstring& path, platform::HeldFile& held, const Entry& entry)
{
    if (!held.ReleaseUnchanged()) {
        return Outcome::kChangedMeanwhile;
    }
    try {
        platform::TIniFile(path).WriteString(entry.section, entry.key, entry.value);
    } catch (const platform::EIniFileException&) {
        return Outcome::kNotWritten;
    }
    return platform::ReadIniString(path, entry.section, entry.key, kNoValue) == entry.value ? Outcome::kWritten
                                                                                            : Outcome::kNotWritten;
}

// One reading's edit in a copy beside the file, checked, then renamed over it if the file is still
// as read.
Outcome WriteCopy(const std::wstring& path, std::optional<platform::HeldFile>& held, platform::IniMarks marks,
                  const Entry& entry)
{
    platform::FileBeside copy(path);
    switch (copy.Created()) {
        case platform::FileBeside::Creation::kCreated:
            break;
        case platform::FileBeside::Creation::kRefused:
            return held ? WriteInPlace(path, *held, entry) : Outcome::kNotWritten;
        case platform::FileBeside::Creation::kFailed:
            return Outcome::kNotWritten;
    }
    const std::string none;
    const std::string& original = held ? held->Bytes() : none;
    if (!copy.Write(Edited(original, marks, entry))) {
        return Outcome::kNotWritten;
    }
    const std::optional<std::wstring> old = held ? std::optional(path) : std::nullopt;
    const Compared compared =
        NeedsUtf16(original, marks, entry.value) ? Compared::kEverySection : Compared::kTheEntrysSection;
    if (!copy.ReadByName([&] { return ReadsAsIntended(old, copy.Name(), entry, compared); })) {
        // A change made meanwhile fails the check too: the edit then starts over from it.
        return held && !held->ReleaseUnchanged() ? Outcome::kChangedMeanwhile : Outcome::kMisread;
    }
    if (!held) {
        return copy.CommitToFreeName({}) ? Outcome::kWritten : Outcome::kNotWritten;
    }
    if (!held->ReleaseUnchanged()) {
        return Outcome::kChangedMeanwhile;
    }
    return copy.CommitReplacing(KeptAttributes(held)) ? Outcome::kWritten : Outcome::kNotWritten;
}

Outcome TryWrite(const std::wstring& path, const Entry& entry)
{
    const std::optional<platform::PathEntry> found = platform::LookAt(path);
    if (!found) {
        return Outcome::kNotWritten;
    }
    std::optional<platform::HeldFile> held;
    if (!found->missing) {
        // A read-only file stays as it is, also where the system would let it be written; a link is
        // neither written through nor replaced, whatever it leads to.
        using platform::FileAttributes;
        if (found->attributes.HasAny(FileAttributes::kReadOnly | FileAttributes::kDirectory |
                                     FileAttributes::kReparsePoint)) {
            return Outcome::kNotWritten;
        }
        held = platform::HeldFile::Hold(path);
        if (!held) {
            return Outcome::kNotWritten;
        }
    }
    for (const platform::IniMarks marks : Readings(path, held ? held->Bytes() : "")) {
        const Outcome outcome = WriteCopy(path, held, marks, entry);
        if (outcome != Outcome::kMisread) {
            return outcome;
        }
    }
    return Outcome::kNotWritten;
}

}  // namespace

bool WriteSettingsEntry(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value)
{
    // Nothing to write spares the medium, and keeps the start as quick as the shell's.
    if (settings.ReadString(section, key, kNoValue) == value) {
        return true;
    }
    const Entry entry{section, key, value};
    try {
        for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
            const Outcome outcome = TryWrite(settings.FileName(), entry);
            if (outcome != Outcome::kChangedMeanwhile) {
                return outcome == Outcome::kWritten;
            }
        }
    } catch (const std::bad_alloc&) {
        // A file too large to edit in memory is left as it was, not a reason to stop the program.
    }
    return false;
}

}  // namespace launcher
