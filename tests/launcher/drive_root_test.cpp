#include "launcher/drive_root.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(DriveRootTest, IsTheRootOfTheVolumeTheLauncherRunsFrom)
{
    struct Case {
        std::wstring path;
        std::wstring root;
    };
    const Case cases[] = {
        {L"E:\\Outils\\Demarreur.exe", L"E:\\"},
        {L"e:\\Demarreur.exe", L"e:\\"},
        {L"\\\\serveur\\partage\\Outils\\Demarreur.exe", L"\\\\serveur\\partage\\"},
        {L"\\\\serveur\\partage\\Demarreur.exe", L"\\\\serveur\\partage\\"},
        {L"\\\\?\\E:\\Outils\\Demarreur.exe", L"\\\\?\\E:\\"},
        {L"\\\\?\\UNC\\serveur\\partage\\Outils\\Demarreur.exe", L"\\\\?\\UNC\\serveur\\partage\\"},
        // Forms naming no volume keep the first three characters.
        {L"UNC\\serveur\\partage\\Demarreur.exe", L"UNC"},
        {L"\\\\serveur", L"\\\\s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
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
        SCOPED_TRACE(c.folder + L" on " + c.driveRoot);
        EXPECT_EQ(OnDrive(c.folder, c.driveRoot), c.onDrive);
    }
}

}  // namespace
}  // namespace launcher
