#pragma once

#include <string>
#include <vector>

namespace platform {

// An INI file, read and written through the system's profile functions. Creating the object
// doesn't touch the file; releasing it asks the system to flush the file.
class TIniFile {
public:
    explicit TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::wstring& FileName() const { return fileName_; }
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& fallback) const;
    // Raises an EIniFileException when the system refuses the write.
    void WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value);

private:
    std::wstring fileName_;
};

// The system's profile functions under TIniFile, one call each.

// The stored value, or `fallback` when the file, the section or the key is missing.
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& fallback);

// The file's section names, in the order the profile functions give them; none for a missing file.
std::vector<std::wstring> ReadIniSectionNames(const std::wstring& file);

// A section's lines as the profile functions give them ("name=value", or a line without `=`), in
// their order; none for a missing file or section.
std::vector<std::wstring> ReadIniSection(const std::wstring& file, const std::wstring& section);

// Stores the value, creating the file and the section when needed; false when refused. The file is
// rewritten in place, a link followed, in the encoding it has (ANSI code page for a new or empty
// file, where a character the code page lacks is lost). True is no proof: Wine's profile functions
// report success for a write a full medium cut short, the file's end lost.
[[nodiscard]] bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                                  const std::wstring& value);

// Asks the system to write out what it holds of the file; the outcome is not looked at.
void FlushIniFile(const std::wstring& file);

}  // namespace platform
