#pragma once

#include <string>

#include "platform/ini_file.h"

namespace launcher {

// Stores one entry in the settings file as a careful editor would: only the entry's line changes
// (or is added, with its section where missing), every other byte of the file stays, and the new
// content takes the file's name by one rename, so that at every moment the file holds its old
// content or the whole new one. The new content is checked through the system's profile functions
// first: the entry reads back, and every other section and entry reads as before. A change another
// program makes meanwhile is never undone: the edit starts over from it, a few times, then gives
// up. Nothing is written when the file already holds the entry. A read-only file, a link or other
// reparse point, and a file that can't be read are left alone. Where no file can be made beside it,
// an existing file is written in place through the profile functions. False when the entry isn't
// stored.
bool WriteSettingsEntry(platform::TIniFile& settings, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);

}  // namespace launcher
