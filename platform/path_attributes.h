#pragma once

// What the system answers about a path, each implementation's own, for the file test and the look
// at a path built on it.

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

// The entry at the path as the system reports it, LookAt's first step: nothing (a dangling link
// counts as nothing) or its attributes; none when the system can't tell.
std::optional<PathEntry> LookAtEntry(const std::wstring& path);

// How a final path names its volume: by drive letter or share (\\?\E:\...), which a volume without
// a letter lacks, or by its device (\Device\...), which every volume has.
enum class VolumeNameForm { DriveLetter, Device };

// The path the file or folder at `path` finally leads to, links followed, its volume named in the
// given form; none when the system can't open it or can't give that path.
std::optional<std::wstring> FinalPathOf(const std::wstring& path, VolumeNameForm form);

// The name the folder lists the entry under, in its own letter case; empty when it can't be listed.
std::wstring ListedName(const std::wstring& path);

}  // namespace platform
