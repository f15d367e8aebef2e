#include "launcher/drive_root.h"

#include <algorithm>

#include "platform/text.h"

namespace launcher {

namespace {

const std::wstring kExtendedPrefix = L"\\\\?\\";
const std::wstring kExtendedSharePrefix = L"\\\\?\\UNC\\";
const std::wstring kSharePrefix = L"\\\\";
const std::wstring kDevicePrefix = L"\\\\.\\";
const std::wstring kVolumePrefix = L"\\\\?\\Volume{";

bool IsLetter(wchar_t character)
{
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z');
}

bool StartsWithDriveLetter(const std::wstring& path, std::size_t at)
{
    return path.size() >= at + 2 && IsLetter(path[at]) && path[at + 1] == L':';
}

// The length of "server\share" from `at`, both names present; zero otherwise.
std::size_t ShareLength(const std::wstring& path, std::size_t at)
{
    const std::size_t serverEnd = path.find(L'\\', at);
    if (serverEnd == std::wstring::npos || serverEnd == at || serverEnd + 1 >= path.size() ||
        path[serverEnd + 1] == L'\\') {
        return 0;
    }
    const std::size_t shareEnd = std::min(path.find(L'\\', serverEnd + 1), path.size());
    return shareEnd - at;
}

// The length of \\?\Volume{...}, the volume's name; zero when the path doesn't start with one.
std::size_t VolumeLength(const std::wstring& path)
{
    const std::size_t nameEnd = path.find(L'}', kVolumePrefix.size());
    if (nameEnd == std::wstring::npos || nameEnd == kVolumePrefix.size() ||
        path.find(L'\\', kVolumePrefix.size()) < nameEnd) {
        return 0;
    }
    return nameEnd + 1;
}

// The length of the path's drive part, without the backslash that follows it; zero when it has none.
std::size_t DrivePartLength(const std::wstring& path)
{
    if (path.starts_with(kVolumePrefix)) {
        return VolumeLength(path);
    }
    if (path.starts_with(kExtendedSharePrefix)) {
        const std::size_t share = ShareLength(path, kExtendedSharePrefix.size());
        return share == 0 ? 0 : kExtendedSharePrefix.size() + share;
    }
    if (path.starts_with(kExtendedPrefix)) {
        return StartsWithDriveLetter(path, kExtendedPrefix.size()) ? kExtendedPrefix.size() + 2 : 0;
    }
    // \\.\ names the device namespace, whose roots aren't known here.
    if (path.starts_with(kSharePrefix) && !path.starts_with(kDevicePrefix)) {
        const std::size_t share = ShareLength(path, kSharePrefix.size());
        return share == 0 ? 0 : kSharePrefix.size() + share;
    }
    return StartsWithDriveLetter(path, 0) ? 2 : 0;
}

}  // namespace

std::optional<std::wstring> DriveRoot(const std::wstring& path)
{
    const std::size_t drivePart = DrivePartLength(path);
    // A drive letter with no backslash after it names the drive's current folder, not its root.
    if (drivePart == 0 || drivePart == path.size() || path[drivePart] != L'\\') {
        return std::nullopt;
    }
    return path.substr(0, drivePart + 1);
}

std::wstring OnDrive(const std::wstring& folder, const std::wstring& driveRoot)
{
    const std::size_t drivePart = DrivePartLength(folder);
    if (drivePart != 0 && drivePart < folder.size() && folder[drivePart] == L'\\' &&
        platform::CompareNames(folder.substr(0, drivePart + 1), driveRoot) == 0) {
        return folder;
    }
    const std::size_t restStart = folder.find_first_not_of(L'\\', drivePart);
    return driveRoot + (restStart == std::wstring::npos ? L"" : folder.substr(restStart));
}

}  // namespace launcher
