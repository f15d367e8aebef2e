#include "platform/ini_file.h"

#include <vector>

#include "platform/fake/fake_world.h"
#include "platform/text.h"

namespace platform {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";

// An INI file's text as the profile functions see it: UTF-16 after its mark, else ANSI.
struct IniText {
    bool unicode = false;
    std::vector<std::wstring> lines;  // each with its line end, if any
};

IniText Decoded(const std::string& bytes)
{
    IniText ini;
    ini.unicode = bytes.starts_with(kUtf16Mark);
    const std::wstring text =
        ini.unicode ? FromUtf16LittleEndian(bytes.substr(kUtf16Mark.size())) : FromAnsiCodePage(bytes);
    std::wstring::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find(L'\n', start);
        const auto next = end == std::wstring::npos ? text.size() : end + 1;
        ini.lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return ini;
}

// As Wine's profile functions write a file back: every line ending in CR LF.
std::string Encoded(const IniText& ini)
{
    std::wstring text;
    for (std::wstring line : ini.lines) {
        if (!line.ends_with(L'\n')) {
            line += L"\r\n";
        } else if (!line.ends_with(L"\r\n")) {
            line.insert(line.size() - 1, 1, L'\r');
        }
        text += line;
    }
    return ini.unicode ? kUtf16Mark + ToUtf16LittleEndian(text) : ToAnsiCodePage(text);
}

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t\r\n");
    return first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

bool IsSection(const std::wstring& line, const std::wstring& section)
{
    const std::wstring trimmed = Trimmed(line);
    return trimmed.starts_with(L'[') &&
           (section.empty() || fake::Folded(trimmed) == fake::Folded(L"[" + section + L"]"));
}

// The line of the key in the section, or of the section's last entry (npos when there is no section).
struct Place {
    std::size_t section = std::wstring::npos;
    std::size_t key = std::wstring::npos;
    std::size_t last = std::wstring::npos;
};

Place Find(const IniText& ini, const std::wstring& section, const std::wstring& key)
{
    Place place;
    for (std::size_t at = 0; at < ini.lines.size(); ++at) {
        const std::wstring& line = ini.lines[at];
        if (IsSection(line, L"")) {
            if (place.section != std::wstring::npos) {
                break;
            }
            if (IsSection(line, section)) {
                place.section = place.last = at;
            }
            continue;
        }
        if (place.section == std::wstring::npos || Trimmed(line).empty()) {
            continue;
        }
        place.last = at;
        const auto equals = line.find(L'=');
        if (equals != std::wstring::npos && fake::Folded(Trimmed(line.substr(0, equals))) == fake::Folded(key)) {
            place.key = at;
            break;
        }
    }
    return place;
}

}  // namespace

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& fallback)
{
    const fake::Node* node = fake::TheWorld().files.Find(file);
    if (node == nullptr || node->IsFolder() || node->locked) {
        return fallback;
    }
    const IniText ini = Decoded(node->content);
    const Place place = Find(ini, section, key);
    if (place.key == std::wstring::npos) {
        return fallback;
    }
    const std::wstring& line = ini.lines[place.key];
    return Trimmed(line.substr(line.find(L'=') + 1));
}

// As Wine's: a read-only file is written too (as root), and a write a full medium cuts short is
// reported as done.
bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value)
{
    fake::World& world = fake::TheWorld();
    ++world.iniWrites;
    if (world.beforeIniWrite) {
        world.beforeIniWrite();
    }
    fake::Node* node = world.files.Find(file);
    if (node == nullptr && world.files.FindEntry(file) == nullptr) {
        node = world.files.CreateNew(file, "", 0);
    }
    if (node == nullptr || node->IsFolder() || node->locked) {
        return false;
    }
    IniText ini = Decoded(node->content);
    const Place place = Find(ini, section, key);
    const std::wstring entry = key + L"=" + value + L"\r\n";
    if (place.key != std::wstring::npos) {
        ini.lines[place.key] = entry;
    } else if (place.section != std::wstring::npos) {
        ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(place.last + 1), entry);
    } else {
        ini.lines.push_back(L"[" + section + L"]\r\n");
        ini.lines.push_back(entry);
    }
    world.files.WriteInPlace(*node, Encoded(ini));
    return true;
}

void FlushIniFile(const std::wstring&)
{
    ++fake::TheWorld().iniFlushes;
}

}  // namespace platform
