#pragma once

#include <string>

namespace launcher {

// The root of the volume a full path lies on, ending with a backslash: E:\ for E:\Outils\x.exe,
// \\server\share\ for \\server\share\Outils\x.exe, and the same two for the \\?\E:\ and
// \\?\UNC\server\share\ forms. A path in none of these forms gives its first three characters.
std::wstring DriveRoot(const std::wstring& path);

// The folder taken on the volume whose root is `driveRoot`: its own drive part (a drive letter and
// colon, a share, or none at all for \Appli\, Appli\ and empty text) is replaced by that root,
// unless it names that root already, letter case aside.
std::wstring OnDrive(const std::wstring& folder, const std::wstring& driveRoot);

}  // namespace launcher
