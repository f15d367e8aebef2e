/*
 * Two tables check the text rules by which a path gives its drive's root and a folder is moved
 * onto another drive. DriveRoot answers with a root ending in a backslash, or with nothing for a
 * form it doesn't know. OnDrive takes such a root and puts what remains of the folder behind it.
 * No fake world is set up, as both work on paths that need not exist.
 */
#include "launcher/drive_root.h"

#include <optional>

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(DriveRootTest, IsTheRootOfTheVolumeTheLauncherRunsFrom)
{
    struct Case {
        std::wstring path;
        // Empty where no root can be told, which keeps that answer apart from any root text.
        std::optional<std::wstring> root;
    };
    const Case cases[] = {
        {L"E:\\Outils\\Demarreur.exe", L"E:\\"},
        {L"e:\\Demarreur.exe", L"e:\\"},
        {L"\\\\serveur\\partage\\Outils\\Demarreur.exe", L"\\\\serveur\\partage\\"},
        {L"\\\\serveur\\partage\\Demarreur.exe", L"\\\\serveur\\partage\\"},
        {L"\\\\?\\E:\\Outils\\Demarreur.exe", L"\\\\?\\E:\\"},
        {L"\\\\?\\UNC\\serveur\\partage\\Outils\\Demarreur.exe", L"\\\\?\\UNC\\serveur\\partage\\"},
        {L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\Outils\\Demarreur.exe",
         L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\"},
        // Forms whose root isn't known give none: Wine's report of a share, a drive's current
        // folder, a share or volume named incompletely, a relative path.
        {L"UNC\\serveur\\partage\\Demarreur.exe", std::nullopt},
        {L"E:Demarreur.exe", std::nullopt},
        {L"\\\\serveur", std::nullopt},
        {L"\\\\serveur\\partage", std::nullopt},
        {L"\\\\?\\Volume{0b1c2d3e\\Demarreur.exe", std::nullopt},
        {L"\\\\?\\Volume{}\\Demarreur.exe", std::nullopt},
        {L"\\\\.\\PhysicalDrive0\\Demarreur.exe", std::nullopt},
        {L"Outils\\Demarreur.exe", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The comparison is exact, so a root keeps the letter case of its path: e:\Demarreur.exe
        // must give e:\, not E:\.
        EXPECT_EQ(DriveRoot(c.path), c.root);
    }
}

TEST(DriveRootTest, TakesAFolderOnTheGivenDrive)
{
    struct Case {
        std::wstring folder;
        std::wstring driveRoot;
        std::wstring onDrive;
    };
    const Case cases[] = {
        {L"E:\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"E:\\Appli", L"F:\\", L"F:\\Appli"},
        {L"E:Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"", L"F:\\", L"F:\\"},
        {L"E:", L"F:\\", L"F:\\"},
        // Drive-relative on any letter, the drive's own included: from the root, not its current folder.
        {L"F:Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"f:Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"F:", L"F:\\", L"F:\\"},
        {L"\\\\?\\Volume{1}\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"E:\\Appli\\", L"\\\\?\\Volume{1}\\", L"\\\\?\\Volume{1}\\Appli\\"},
        {L"\\\\serveur\\partage\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"\\\\?\\UNC\\serveur\\partage\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"\\\\?\\E:\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"E:\\Appli\\", L"\\\\serveur\\partage\\", L"\\\\serveur\\partage\\Appli\\"},
        // The launcher's own drive, in whatever letter case, is left as it is.
        {L"F:\\Appli\\", L"F:\\", L"F:\\Appli\\"},
        {L"f:\\appli\\", L"F:\\", L"f:\\appli\\"},
        {L"\\\\SERVEUR\\Partage\\Appli\\", L"\\\\serveur\\partage\\", L"\\\\SERVEUR\\Partage\\Appli\\"},
    };
    for (const Case& c : cases) {
        // Both inputs are named, since the same folder stands in several rows with different
        // roots.
        SCOPED_TRACE(c.folder + L" on " + c.driveRoot);
        EXPECT_EQ(OnDrive(c.folder, c.driveRoot), c.onDrive);
    }
}

}  // namespace
}  // namespace launcher
