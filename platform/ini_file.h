#pragma once

#include <string>

namespace platform {

// An INI file, read and written through the system's profile functions. Creating the object
// doesn't touch the file; releasing it asks the system to flush the file.
class TIniFile {
public:
    explicit TIniFile(std::wstring fileName) : fileName_(std::move(fileName)) {}
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& fallback) const;
    // Raises an EIniFileException when the system refuses the write.
    void WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value);

private:
    std::wstring fileName_;
};

}  // namespace platform
