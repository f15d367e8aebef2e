#include "platform/ini_file.h"

#include "platform/fake/fake_world.h"
#include "platform/ini_text.h"
#include "platform/text.h"

namespace platform {

namespace {

// The file's text as the profile functions read it; none when they can't open it.
std::optional<IniText> Read(const std::wstring& file)
{
    const fake::Node* node = fake::TheWorld().files.Find(file);
    if (node == nullptr || node->IsFolder() || node->locked) {
        return std::nullopt;
    }
    return ReadIniText(node->content, fake::TheWorld().profileMarks);
}

std::vector<std::wstring> Texts(const IniText& ini)
{
    std::vector<std::wstring> texts;
    for (const IniLine& line : ini.lines) {
        texts.push_back(line.text);
    }
    return texts;
}

// As Wine's profile functions write a file back: every line ending in CR LF. A file they read in
// the ANSI code page is written in it, any other in its own encoding.
std::string Encoded(const std::vector<std::wstring>& lines, IniEncoding encoding)
{
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += line + L"\r\n";
    }
    return IniMark(encoding) + EncodeIniText(text, encoding);
}

bool IsBlank(const std::wstring& line)
{
    return line.find_first_not_of(L" \t") == std::wstring::npos;
}

// As the system reads a value: one pair of quotes around it, single or double, is dropped.
std::wstring Unquoted(const std::wstring& value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

}  // namespace

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& fallback)
{
    const std::optional<IniText> ini = Read(file);
    if (!ini) {
        return fallback;
    }
    const IniPlace place = FindIniEntry(*ini, section, key);
    return place.key ? Unquoted(IniEntryValue(ini->lines[*place.key].text)) : fallback;
}

std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file)
{
    std::vector<std::wstring> names;
    if (const std::optional<IniText> ini = Read(file)) {
        for (const IniLine& line : ini->lines) {
            if (const std::optional<std::wstring> name = IniSectionName(line.text)) {
                names.push_back(*name);
            }
        }
    }
    return names;
}

std::vector<std::wstring> ReadIniSection(const std::wstring& file, const std::wstring& section)
{
    std::vector<std::wstring> lines;
    const std::optional<IniText> ini = Read(file);
    if (!ini) {
        return lines;
    }
    bool inSection = false;
    for (const IniLine& line : ini->lines) {
        if (const std::optional<std::wstring> name = IniSectionName(line.text)) {
            if (inSection) {
                break;
            }
            inSection = CompareNames(*name, section) == 0;
        } else if (inSection && !IsBlank(line.text)) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// As Wine's: a read-only file is written too (as root), and a write a full medium cuts short is
// reported as done.
bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value)
{
    fake::World& world = fake::TheWorld();
    fake::Node* node = world.files.Find(file);
    if (node == nullptr && world.files.FindEntry(file) == nullptr) {
        node = world.files.CreateNew(file, "", {});
    }
    if (node == nullptr || node->IsFolder() || node->locked) {
        return false;
    }
    const IniText ini = ReadIniText(node->content, world.profileMarks);
    std::vector<std::wstring> lines = Texts(ini);
    const IniPlace place = FindIniEntry(ini, section, key);
    const std::wstring entry = key + L"=" + value;
    if (place.key) {
        lines[*place.key] = entry;
    } else if (place.section) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.last + 1), entry);
    } else {
        lines.push_back(L"[" + section + L"]");
        lines.push_back(entry);
    }
    world.files.WriteInPlace(*node, Encoded(lines, ini.encoding));
    return true;
}

void FlushIniFile(const std::wstring& file)
{
    fake::TheWorld().iniFlushes.push_back(file);
}

}  // namespace platform
