#pragma once

// What the system answers about a path, each implementation's own, for the file test built on it.

#include <optional>
#include <string>

#include "platform/paths.h"

namespace platform {

// The attributes of the entry at the path, a link's own as the system reports them; none when
// nothing is there or they can't be read.
std::optional<FileAttributes> EntryAttributes(const std::wstring& path);

// The attributes of what the path leads to, links followed; none when it leads nowhere or the
// system refuses to open it.
std::optional<FileAttributes> TargetAttributes(const std::wstring& path);

}  // namespace platform
