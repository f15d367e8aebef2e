/*
 * Cuts the drive part off a folder's text and puts another volume's root in its place.
 */
#include "launcher/drive_root.h"

#include "platform/path_forms.h"
#include "platform/text.h"

namespace launcher {

std::optional<std::wstring> DriveRoot(const std::wstring& path)
{
    return platform::RootOf(path);
}

std::wstring OnDrive(const std::wstring& folder, const std::wstring& driveRoot)
{
    const std::optional<std::wstring> ownRoot = platform::RootOf(folder);
    if (ownRoot && platform::CompareNames(*ownRoot, driveRoot) == 0) {
        return folder;
    }
    const std::size_t drivePart = platform::DrivePartLength(folder);
    const std::size_t restStart = folder.find_first_not_of(L"\\/", drivePart);
    return driveRoot + (restStart == std::wstring::npos ? L"" : folder.substr(restStart));
}

}  // namespace launcher
