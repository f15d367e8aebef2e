#include "platform/ini_file.h"

#include <cstdint>
#include <vector>

#include "platform/fake/fake_world.h"
#include "platform/text.h"

namespace platform {

namespace {

const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

enum class Encoding { kAnsi, kUtf16, kUtf8 };

// An INI file's text as the profile functions see it: UTF-16 or UTF-8 after its mark, else ANSI.
struct IniText {
    Encoding encoding = Encoding::kAnsi;
    std::vector<std::wstring> lines;  // each with its line end, if any
};

// As Wine reads a file with a UTF-8 mark: a byte that starts no valid sequence becomes U+FFFD.
std::wstring FromUtf8(const std::string& bytes)
{
    std::wstring text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        bool valid = length != 0 && at + length <= bytes.size();
        for (std::size_t next = 1; valid && next < length; ++next) {
            valid = (static_cast<unsigned char>(bytes[at + next]) & 0xC0) == 0x80;
        }
        if (!valid) {
            text += L'\xFFFD';
            ++at;
            continue;
        }
        std::uint32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t next = 1; next < length; ++next) {
            code = code << 6 | (static_cast<unsigned char>(bytes[at + next]) & 0x3F);
        }
        text += static_cast<wchar_t>(code);
        at += length;
    }
    return text;
}

// Characters of the basic plane only, as the fakes' texts are.
std::string ToUtf8(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t character : text) {
        const auto code = static_cast<std::uint32_t>(character);
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | code >> 6);
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | code >> 12);
            bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

std::wstring DecodedText(const std::string& bytes, Encoding encoding)
{
    switch (encoding) {
        case Encoding::kUtf16:
            return FromUtf16LittleEndian(bytes.substr(kUtf16Mark.size()));
        case Encoding::kUtf8:
            return FromUtf8(bytes.substr(kUtf8Mark.size()));
        case Encoding::kAnsi:
            break;
    }
    return FromAnsiCodePage(bytes);
}

// A line ends at LF, at CR LF, or at a lone CR, as Wine reads it.
IniText Decoded(const std::string& bytes)
{
    IniText ini;
    ini.encoding = bytes.starts_with(kUtf16Mark)  ? Encoding::kUtf16
                   : bytes.starts_with(kUtf8Mark) ? Encoding::kUtf8
                                                  : Encoding::kAnsi;
    const std::wstring text = DecodedText(bytes, ini.encoding);
    std::wstring::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of(L"\r\n", start);
        if (end != std::wstring::npos && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') {
            ++end;
        }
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
        while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) {
            line.pop_back();
        }
        text += line + L"\r\n";
    }
    switch (ini.encoding) {
        case Encoding::kUtf16:
            return kUtf16Mark + ToUtf16LittleEndian(text);
        case Encoding::kUtf8:
            return kUtf8Mark + ToUtf8(text);
        case Encoding::kAnsi:
            break;
    }
    return ToAnsiCodePage(text);
}

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t\r\n");
    return first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// A section's name is what its brackets hold, spaces around it left out (Wine's way; Windows doesn't
// document one).
bool IsSection(const std::wstring& line, const std::wstring& section)
{
    const std::wstring trimmed = Trimmed(line);
    const auto closing = trimmed.find(L']');
    return trimmed.starts_with(L'[') &&
           (section.empty() ||
            (closing != std::wstring::npos && CompareNames(Trimmed(trimmed.substr(1, closing - 1)), section) == 0));
}

// As the system reads a value: one pair of quotes around it, single or double, is dropped.
std::wstring Unquoted(const std::wstring& value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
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
        if (equals != std::wstring::npos && CompareNames(Trimmed(line.substr(0, equals)), key) == 0) {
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
    return Unquoted(Trimmed(line.substr(line.find(L'=') + 1)));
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
        node = world.files.CreateNew(file, "", {});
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

void FlushIniFile(const std::wstring& file)
{
    fake::TheWorld().iniFlushes.push_back(file);
}

}  // namespace platform
