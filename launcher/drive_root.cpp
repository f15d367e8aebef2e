#include "launcher/drive_root.h"

#include <algorithm>

namespace launcher {

namespace {

const std::wstring kExtendedPrefix = L"\\\\?\\";
const std::wstring kExtendedSharePrefix = L"\\\\?\\UNC\\";
const std::wstring kSharePrefix = L"\\\\";

bool IsLetter(wchar_t character)
{
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z');
}

wchar_t FoldedAscii(wchar_t character)
{
    return character >= L'a' && character <= L'z' ? static_cast<wchar_t>(character - 0x20) : character;
}

bool SameIgnoringCase(const std::wstring& one, const std::wstring& other)
{
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](wchar_t a, wchar_t b) { return FoldedAscii(a) == FoldedAscii(b); });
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

// The length of the path's drive part, without the backslash that follows it; zero when it has none.
std::size_t DrivePartLength(const std::wstring& path)
{
    if (path.starts_with(kExtendedSharePrefix)) {
        const std::size_t share = ShareLength(path, kExtendedSharePrefix.size());
        return share == 0 ? 0 : kExtendedSharePrefix.size() + share;
    }
    if (path.starts_with(kExtendedPrefix)) {
        return StartsWithDriveLetter(path, kExtendedPrefix.size()) ? kExtendedPrefix.size() + 2 : 0;
    }
    if (path.starts_with(kSharePrefix)) {
        const std::size_t share = ShareLength(path, kSharePrefix.size());
        return share == 0 ? 0 : kSharePrefix.size() + share;
    }
    return StartsWithDriveLetter(path, 0) ? 2 : 0;
}

}  // namespace

std::wstring DriveRoot(const std::wstring& path)
{
    const std::size_t drivePart = DrivePartLength(path);
    return drivePart == 0 ? path.substr(0, 3) : path.substr(0, drivePart) + L"\\";
}

std::wstring OnDrive(const std::wstring& folder, const std::wstring& driveRoot)
{
    const std::size_t drivePart = DrivePartLength(folder);
    if (drivePart != 0 && SameIgnoringCase(folder.substr(0, drivePart) + L"\\", driveRoot)) {
        return folder;
    }
    const std::size_t restStart = folder.find_first_not_of(L'\\', drivePart);
    return driveRoot + (restStart == std::wstring::npos ? L"" : folder.substr(restStart));
}

}  // namespace launcher
