#pragma once

#include <string>

#include "platform/ini_file.h"

namespace launcher {

// Stores one entry in the settings file so that, at every moment, the file holds its old content
// or the whole new one. Nothing is written when the file already holds the entry. A read-only
// file, a link or other reparse point, and a file that can't be read are left alone. Otherwise the
// entry is written into a copy beside the file, under a name nothing holds yet (UTF-16 when the
// value needs a character the ANSI code page lacks), and the copy is swapped in whole, keeping the
// file's attributes, only once every other entry reads back with the same bytes and the new entry
// reads back too. Nothing is ever deleted or replaced through a link, and nothing an earlier run
// left behind is touched. False when the entry isn't stored: the file is then as it was.
bool WriteSettingsEntry(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);

}  // namespace launcher
