#pragma once

// INI text as the system's profile functions read it: its encoding, its lines with where their
// bytes lie, and where an entry is found or would be added. One reading, for the launcher's edit of
// the settings file and for the fake profile functions.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class IniEncoding { kAnsi, kUtf16, kUtf16BigEndian, kUtf8 };

// The byte order marks the profile functions honour. Windows' honour only FF FE and read any other
// file in the ANSI code page, a UTF-8 or big-endian mark included; Wine's honour all three.
enum class IniMarks { kUtf16Only, kEvery };

// One line: its text, and the bytes it spans in the file, its line end aside.
struct IniLine {
    std::wstring text;
    std::size_t start = 0;
    std::size_t end = 0;   // just past the text, where its line end starts
    std::size_t next = 0;  // just past the line end
};

struct IniText {
    IniEncoding encoding = IniEncoding::kAnsi;
    std::vector<IniLine> lines;  // a line ends at LF, CR LF or a lone CR
};

// The encoding the profile functions read the bytes in, told by their mark.
IniEncoding IniEncodingOf(const std::string& bytes, IniMarks marks);

IniText ReadIniText(const std::string& bytes, IniMarks marks);

// Text in the file's encoding, without a mark.
std::string EncodeIniText(const std::wstring& text, IniEncoding encoding);
std::string IniMark(IniEncoding encoding);

// A section line's name, within its first `[` and last `]`, without the spaces around it; none for
// any other line.
std::optional<std::wstring> IniSectionName(const std::wstring& line);

// Where the profile functions find an entry: the first section of that name, the key's line in it,
// and the line after which they add the key when it is missing (the section's last line that isn't
// blank). Line numbers into IniText::lines.
struct IniPlace {
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    std::size_t last = 0;
};

IniPlace FindIniEntry(const IniText& ini, const std::wstring& section, const std::wstring& key);

// The value of an entry line, without the spaces around it.
std::wstring IniEntryValue(const std::wstring& line);

}  // namespace platform
