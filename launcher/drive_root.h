#pragma once

#include <optional>
#include <string>

namespace launcher {

// The root of the volume a full path lies on, ending with a backslash: E:\ for E:\Outils\x.exe or
// E:/Outils/x.exe, \\server\share\ for \\server\share\Outils\x.exe, the same two for the \\?\E:\ and
// \\?\UNC\server\share\ forms, and \\?\Volume{...}\ for a path on a volume with no letter. None
// for a path in any other form.
std::optional<std::wstring> DriveRoot(const std::wstring& path);

// The folder taken on the volume whose root is `driveRoot`: its own drive part (a drive letter and
// colon, a share, a volume, or none at all for \Appli\, Appli\ and empty text) is replaced by that
// root, unless it names that root already, letter case aside. A drive-relative folder (E:Appli\)
// is taken from the root, whatever its letter.
std::wstring OnDrive(const std::wstring& folder, const std::wstring& driveRoot);

}  // namespace launcher
