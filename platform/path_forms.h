#pragma once

// The forms a path takes on Windows, told apart as the system tells them: what form a path has, the
// drive part and root it starts with, and its separators as the system normalises them. Outside the
// \\?\ forms, which the system takes literally, / separates components just as \ does.

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

enum class PathForm {
    DriveAbsolute,  // E:\Appli or E:/Appli
    DriveRelative,  // E:Appli, from the drive's current folder
    Rooted,         // \Appli or /Appli, from the current drive's root
    Share,          // \\server\share\Appli, either separator
    ExtendedDrive,  // \\?\E:\Appli
    ExtendedShare,  // \\?\UNC\server\share\Appli
    Volume,         // \\?\Volume{...}\Appli, a volume with or without a letter
    Device,         // \\.\PhysicalDrive0, and any other \\?\ or \\.\ path
    Relative,       // Appli, from the current folder
};

bool IsSeparator(wchar_t character);

PathForm FormOf(const std::wstring& path);

// True for the forms that name one place whatever the current drive and folder are.
bool IsFullPath(const std::wstring& path);

// The length of the drive part a path starts with: E:, \\server\share, \\?\E:, \\?\UNC\server\share
// or \\?\Volume{...}, without the separator after it. Zero for the forms without one and for a
// share or volume named incompletely.
std::size_t DrivePartLength(const std::wstring& path);

// The root of the volume a full path lies on, its drive part followed by a backslash, in the
// system's separators: E:\ for E:/Appli/x. None for a path with no drive part or nothing after it,
// and for a drive part followed by a name (E:Appli).
std::optional<std::wstring> RootOf(const std::wstring& path);

// The path with its separators as the system normalises them before use: each run of / and \ made
// one backslash, the two that open a share or device path kept. \\?\ paths are left as they are.
std::wstring WithWindowsSeparators(const std::wstring& path);

// A folder's path ends with a backslash; registry key paths are accepted with or without one. The
// backslash alone is the separator of both: / is an ordinary character in a registry key's name.
std::wstring WithTrailingBackslash(std::wstring path);
std::wstring WithoutTrailingBackslash(std::wstring path);

}  // namespace platform
