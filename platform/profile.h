#pragma once

#include <string>

// The system's profile (INI file) functions, one call each.
namespace platform::profile {

// The stored value, or `fallback` when the file, the section or the key is missing.
std::wstring Read(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  const std::wstring& fallback);

// Stores the value, creating the file and the section when needed; false when refused.
[[nodiscard]] bool Write(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                         const std::wstring& value);

// Asks the system to write out what it holds of the file; the outcome is not looked at.
void Flush(const std::wstring& file);

}  // namespace platform::profile
