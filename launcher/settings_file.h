#pragma once

#include <string>

#include "platform/ini_file.h"

namespace launcher {

// Stores one entry in the settings file without ever losing what the file held. The file's bytes
// are kept first; a read-only file, a link or other reparse point, and a file that can't be read
// are left alone. When the value needs a character the ANSI code page lacks, an ANSI file becomes
// UTF-16: the converted copy is written beside it under a name nothing holds yet and swapped in,
// keeping the file's attributes. The entry is written only when the medium has room for it; any
// failure puts the kept bytes back, or removes a file that wasn't there. Nothing is ever deleted or
// replaced through a link, and nothing an earlier run left behind is touched. False when the entry
// wasn't stored: the file is then as it was.
bool WriteSettingsEntry(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);

}  // namespace launcher
