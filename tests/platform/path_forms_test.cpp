/*
 * Classifies Windows paths by their text alone and checks what follows from the class. One table
 * gives a path its form, its root if it has one and its spelling with backslashes, and a single
 * loop puts the rows through the four functions under test. The second test covers the backslash
 * added to or taken from the end of a path or registry key name. No fake files or registry are set
 * up, so the answers rest on the characters only.
 */
#include "platform/path_forms.h"

#include <optional>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Kept without a backslash at the end, so that a row can append one for the root or a longer tail
// for the path.
const std::wstring kVolume = L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}";

TEST(PathFormsTest, TellsEachFormItsRootAndSeparators)
{
    struct Case {
        std::wstring path;
        PathForm form;
        std::optional<std::wstring> root;
        std::wstring normalised;
    };
    // Form and root are judged on the text as given, not on its normalised spelling. A share with
    // a doubled separator after the server has no root, though its normalised text would have one,
    // and //?/E:/Appli stays a Device path though it normalises to an extended drive path.
    const Case cases[] = {
        {L"E:\\Appli\\x.exe", PathForm::DriveAbsolute, L"E:\\", L"E:\\Appli\\x.exe"},
        {L"E:/Appli/x.exe", PathForm::DriveAbsolute, L"E:\\", L"E:\\Appli\\x.exe"},
        {L"e:/", PathForm::DriveAbsolute, L"e:\\", L"e:\\"},
        {L"E:\\\\Appli//\\x.exe", PathForm::DriveAbsolute, L"E:\\", L"E:\\Appli\\x.exe"},
        {L"E:Appli\\x.exe", PathForm::DriveRelative, std::nullopt, L"E:Appli\\x.exe"},
        {L"E:", PathForm::DriveRelative, std::nullopt, L"E:"},
        {L"\\Appli\\x.exe", PathForm::Rooted, std::nullopt, L"\\Appli\\x.exe"},
        {L"/Appli/x.exe", PathForm::Rooted, std::nullopt, L"\\Appli\\x.exe"},
        {L"\\\\serveur\\partage\\x.exe", PathForm::Share, L"\\\\serveur\\partage\\", L"\\\\serveur\\partage\\x.exe"},
        {L"//serveur/partage/x.exe", PathForm::Share, L"\\\\serveur\\partage\\", L"\\\\serveur\\partage\\x.exe"},
        {L"\\/serveur/partage\\x.exe", PathForm::Share, L"\\\\serveur\\partage\\", L"\\\\serveur\\partage\\x.exe"},
        // A share named incompletely has no root.
        {L"\\\\serveur", PathForm::Share, std::nullopt, L"\\\\serveur"},
        {L"\\\\serveur\\partage", PathForm::Share, std::nullopt, L"\\\\serveur\\partage"},
        {L"\\\\serveur\\\\partage\\x", PathForm::Share, std::nullopt, L"\\\\serveur\\partage\\x"},
        // \\?\ paths are taken literally: / is no separator there.
        {L"\\\\?\\E:\\Appli/x.exe", PathForm::ExtendedDrive, L"\\\\?\\E:\\", L"\\\\?\\E:\\Appli/x.exe"},
        {L"\\\\?\\E:/Appli", PathForm::Device, std::nullopt, L"\\\\?\\E:/Appli"},
        {L"\\\\?\\UNC\\serveur\\partage\\x", PathForm::ExtendedShare, L"\\\\?\\UNC\\serveur\\partage\\",
         L"\\\\?\\UNC\\serveur\\partage\\x"},
        {L"\\\\?\\unc\\serveur\\partage\\x", PathForm::ExtendedShare, L"\\\\?\\unc\\serveur\\partage\\",
         L"\\\\?\\unc\\serveur\\partage\\x"},
        {L"\\\\?\\UNC\\serveur/partage\\x", PathForm::ExtendedShare, std::nullopt, L"\\\\?\\UNC\\serveur/partage\\x"},
        {kVolume + L"\\Appli", PathForm::Volume, kVolume + L"\\", kVolume + L"\\Appli"},
        {L"\\\\?\\Volume{0b1c2d3e\\x", PathForm::Volume, std::nullopt, L"\\\\?\\Volume{0b1c2d3e\\x"},
        {L"\\\\?\\Volume{}\\x", PathForm::Volume, std::nullopt, L"\\\\?\\Volume{}\\x"},
        {L"\\\\.\\PhysicalDrive0\\x", PathForm::Device, std::nullopt, L"\\\\.\\PhysicalDrive0\\x"},
        {L"//./PhysicalDrive0", PathForm::Device, std::nullopt, L"\\\\.\\PhysicalDrive0"},
        {L"//?/E:/Appli", PathForm::Device, std::nullopt, L"\\\\?\\E:\\Appli"},
        {L"Appli\\x.exe", PathForm::Relative, std::nullopt, L"Appli\\x.exe"},
        {L"Appli//x.exe", PathForm::Relative, std::nullopt, L"Appli\\x.exe"},
        {L"", PathForm::Relative, std::nullopt, L""},
        // Wine's report of a program started from a share.
        {L"UNC\\serveur\\partage\\x.exe", PathForm::Relative, std::nullopt, L"UNC\\serveur\\partage\\x.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FormOf(c.path), c.form);
        EXPECT_EQ(RootOf(c.path), c.root);
        EXPECT_EQ(WithWindowsSeparators(c.path), c.normalised);
        // The three forms left out need a current drive or folder to be resolved. A share without
        // a root still counts as full.
        const bool full =
            c.form != PathForm::DriveRelative && c.form != PathForm::Rooted && c.form != PathForm::Relative;
        EXPECT_EQ(IsFullPath(c.path), full);
    }
}

TEST(PathFormsTest, AddsAndStripsOneTrailingBackslash)
{
    EXPECT_EQ(WithTrailingBackslash(L"E:\\Appli"), L"E:\\Appli\\");
    EXPECT_EQ(WithTrailingBackslash(L"E:\\Appli\\"), L"E:\\Appli\\");
    // Joining a name to this result makes it Rooted: an empty folder plus Appli\x.exe becomes
    // \Appli\x.exe.
    EXPECT_EQ(WithTrailingBackslash(L""), L"\\");
    EXPECT_EQ(WithoutTrailingBackslash(L"Software\\ORVE\\"), L"Software\\ORVE");
    EXPECT_EQ(WithoutTrailingBackslash(L"Software\\ORVE"), L"Software\\ORVE");
    // A registry key's name may end with /, which separates nothing there.
    EXPECT_EQ(WithoutTrailingBackslash(L"Software\\A/"), L"Software\\A/");
    EXPECT_EQ(WithoutTrailingBackslash(L""), L"");
}

}  // namespace
}  // namespace platform
