#include "platform/path_forms.h"

#include <algorithm>

#include "platform/text.h"

namespace platform {

namespace {

const std::wstring kExtendedPrefix = L"\\\\?\\";
const std::wstring kExtendedSharePrefix = L"\\\\?\\UNC\\";
const std::wstring kVolumePrefix = L"\\\\?\\Volume{";

bool IsLetter(wchar_t character)
{
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z');
}

bool IsBackslash(wchar_t character)
{
    return character == L'\\';
}

// The size is tested first, so `at` may point at or past the end.
bool HasDriveLetterAt(const std::wstring& path, std::size_t at)
{
    return path.size() >= at + 2 && IsLetter(path[at]) && path[at + 1] == L':';
}

// The object manager names UNC and Volume{ without regard to letter case.
bool StartsWithIgnoringCase(const std::wstring& path, const std::wstring& prefix)
{
    return path.size() >= prefix.size() && CompareNames(path.substr(0, prefix.size()), prefix) == 0;
}

bool IsExtended(const std::wstring& path)
{
    return path.starts_with(kExtendedPrefix);
}

// \\.\ and \\?\ with any separators: the device namespace, or a \\?\ path once normalised.
bool IsDeviceLike(const std::wstring& path)
{
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
           IsSeparator(path[3]);
}

// The length of "server<separator>share" from `at`, both names present; zero otherwise.
template <typename Separates>
std::size_t ShareLength(const std::wstring& path, std::size_t at, Separates separates)
{
    const auto separatorFrom = [&](std::size_t from) {
        const auto found = std::find_if(path.begin() + static_cast<std::ptrdiff_t>(from), path.end(), separates);
        return static_cast<std::size_t>(found - path.begin());
    };
    const std::size_t serverEnd = separatorFrom(at);
    // No server name, nothing after the server, or a second separator where the share's name
    // should start.
    if (serverEnd == at || serverEnd + 1 >= path.size() || separates(path[serverEnd + 1])) {
        return 0;
    }
    // For \\srv\share\x and `at` 2 the server ends at 5 and the share at 11, so the result is 9;
    // DrivePartLength adds the two leading separators back.
    return separatorFrom(serverEnd + 1) - at;
}

// The length of \\?\Volume{...}, the volume's name; zero when the name isn't closed before the
// first backslash or is empty.
std::size_t VolumeLength(const std::wstring& path)
{
    const std::size_t nameEnd = path.find(L'}', kVolumePrefix.size());
    if (nameEnd == std::wstring::npos || nameEnd == kVolumePrefix.size() ||
        path.find(L'\\', kVolumePrefix.size()) < nameEnd) {
        return 0;
    }
    return nameEnd + 1;
}

PathForm ExtendedFormOf(const std::wstring& path)
{
    if (StartsWithIgnoringCase(path, kVolumePrefix)) {
        return PathForm::Volume;
    }
    if (StartsWithIgnoringCase(path, kExtendedSharePrefix)) {
        return PathForm::ExtendedShare;
    }
    const std::size_t letter = kExtendedPrefix.size();
    // The drive must end the path or be followed by a backslash: \\?\C: and \\?\C:\x are drives,
    // \\?\C:x and \\?\C:/x fall through to Device.
    if (HasDriveLetterAt(path, letter) && (path.size() == letter + 2 || IsBackslash(path[letter + 2]))) {
        return PathForm::ExtendedDrive;
    }
    return PathForm::Device;
}

}  // namespace

bool IsSeparator(wchar_t character)
{
    return character == L'\\' || character == L'/';
}

PathForm FormOf(const std::wstring& path)
{
    if (IsExtended(path)) {
        return ExtendedFormOf(path);
    }
    if (IsDeviceLike(path)) {
        return PathForm::Device;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return PathForm::Share;
    }
    if (!path.empty() && IsSeparator(path[0])) {
        return PathForm::Rooted;
    }
    if (HasDriveLetterAt(path, 0)) {
        return path.size() > 2 && IsSeparator(path[2]) ? PathForm::DriveAbsolute : PathForm::DriveRelative;
    }
    return PathForm::Relative;
}

// The three forms turned down depend on the process's current drive or folder for their meaning.
bool IsFullPath(const std::wstring& path)
{
    const PathForm form = FormOf(path);
    return form != PathForm::DriveRelative && form != PathForm::Rooted && form != PathForm::Relative;
}

// Counts characters up to, but not including, the separator that follows. Zero means that the path
// names no drive, share or volume, or names one incompletely, such as \\srv without a share.
std::size_t DrivePartLength(const std::wstring& path)
{
    switch (FormOf(path)) {
        case PathForm::DriveAbsolute:
        case PathForm::DriveRelative:
            return 2;
        case PathForm::Share: {
            const std::size_t share = ShareLength(path, 2, IsSeparator);
            return share == 0 ? 0 : 2 + share;
        }
        case PathForm::ExtendedDrive:
            return kExtendedPrefix.size() + 2;
        case PathForm::ExtendedShare: {
            const std::size_t share = ShareLength(path, kExtendedSharePrefix.size(), IsBackslash);
            return share == 0 ? 0 : kExtendedSharePrefix.size() + share;
        }
        case PathForm::Volume:
            return VolumeLength(path);
        case PathForm::Rooted:
        case PathForm::Device:
        case PathForm::Relative:
            break;
    }
    return 0;
}

std::optional<std::wstring> RootOf(const std::wstring& path)
{
    const std::size_t drivePart = DrivePartLength(path);
    const bool separatorFollows = drivePart != 0 && drivePart < path.size() &&
                                  (IsExtended(path) ? IsBackslash(path[drivePart]) : IsSeparator(path[drivePart]));
    if (!separatorFollows) {
        return std::nullopt;
    }
    return WithWindowsSeparators(path.substr(0, drivePart)) + L'\\';
}

std::wstring WithWindowsSeparators(const std::wstring& path)
{
    if (IsExtended(path)) {
        return path;
    }
    std::wstring normalised;
    normalised.reserve(path.size());
    std::size_t at = 0;
    // The leading pair is written apart, since the loop below would fold it into one backslash and
    // turn a share into a rooted path. Further leading separators are dropped. A path of
    // separators alone leaves `at` at npos, so the loop doesn't run and two backslashes remain.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        normalised = L"\\\\";
        at = path.find_first_not_of(L"\\/");
    }
    for (; at < path.size(); ++at) {
        // A run of separators becomes one backslash: a//b/ gives a\b\.
        if (!IsSeparator(path[at])) {
            normalised += path[at];
        } else if (normalised.empty() || normalised.back() != L'\\') {
            normalised += L'\\';
        }
    }
    return normalised;
}

// An empty path becomes a lone backslash, which FormOf calls Rooted, so a caller that means the
// current folder must not pass an empty one.
std::wstring WithTrailingBackslash(std::wstring path)
{
    if (path.empty() || path.back() != L'\\') {
        path += L'\\';
    }
    return path;
}

std::wstring WithoutTrailingBackslash(std::wstring path)
{
    if (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace platform
