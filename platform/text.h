#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Every occurrence of `from` in `text` replaced by `to`, left to right, without overlaps, with the
// same letter case.
std::wstring ReplaceStr(const std::wstring& text, const std::wstring& from, const std::wstring& to);

// The text in the system's ANSI code page, through the system's standard conversion: a character
// the code page lacks becomes its best-fit look-alike or the default character.
std::string ToAnsiCodePage(const std::wstring& text);

// True when the text goes into the ANSI code page and back unchanged, with no look-alike.
bool FitsAnsiCodePage(const std::wstring& text);

// Text in the system's ANSI code page, as UTF-16.
std::wstring FromAnsiCodePage(const std::string& narrow);

// UTF-16 little-endian bytes, with no byte order mark, and back (an odd last byte is dropped).
std::string ToUtf16LittleEndian(const std::wstring& text);
std::wstring FromUtf16LittleEndian(const std::string& bytes);

// The number in decimal digits, and in sixteen hexadecimal ones (capitals). std::to_wstring would
// bring the C library's formatted output into the programs, a tenth of their size.
std::wstring Decimal(unsigned number);
std::wstring Hexadecimal(std::uint64_t number);

// The text's length in UTF-16 code units, the measure of the system's limits. A character beyond
// U+FFFF takes two units; a 32-bit wchar_t, as on Linux where the unit tests also run, holds it in one.
std::size_t Utf16Length(const std::wstring& text);

// The one rule for names the system matches without regard to letter case: file and folder names,
// registry key and value names, profile sections and keys, environment variables, drive letters and
// share names. Code unit by code unit, each taken through the system's uppercase table (the fakes
// stand a table of the Latin, Greek and Cyrillic letters in for it). Negative, zero or positive. Letter case counts,
// and names are compared as they are, in the search's test of a listed name against the program's own ("Fambrelune.exe"
// only) and in the migrator's excluded names.
int CompareNames(const std::wstring& left, const std::wstring& right);

}  // namespace platform
