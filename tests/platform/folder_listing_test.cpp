#include "platform/folder_listing.h"

#include "tests/fake_world_test.h"

namespace platform {
namespace {

class FolderListingTest : public FakeWorldTest {
protected:
    // The names listed, each with whether it came with a file id.
    static std::vector<std::pair<std::wstring, bool>> Listed(FolderListing& listing)
    {
        std::vector<std::pair<std::wstring, bool>> listed;
        DirectoryEntry entry;
        while (listing.Next(entry)) {
            listed.emplace_back(entry.name, entry.fileId != std::array<std::uint8_t, 16>{});
        }
        return listed;
    }
};

TEST_F(FolderListingTest, SaysWhyAFolderCantBeListed)
{
    const std::wstring longest(256 - 3, L'L');  // with "E:\", "\*.*" and the NUL, 261
    World().files.AddFile(L"E:\\Fichier");
    World().files.AddFolder(L"E:\\Ferme");
    World().files.MakeUnlistable(L"E:\\Ferme");
    World().files.AddFolder(L"E:\\" + longest);
    World().files.AddFolder(L"E:\\" + longest.substr(1));
    struct Case {
        std::wstring folder;
        std::optional<ListingFailure> failure;
    };
    for (const auto& [folder, failure] : {
             Case{L"E:\\Absent\\", ListingFailure::NoSuchFolder},
             Case{L"E:\\Fichier\\", ListingFailure::NoSuchFolder},
             Case{L"E:\\Ferme\\", ListingFailure::Refused},
             Case{L"E:\\" + longest + L"\\", ListingFailure::TooLong},
             Case{L"E:\\" + longest.substr(1) + L"\\", std::nullopt},
         }) {
        SCOPED_TRACE(folder.size());
        FolderListing listing(folder, FolderListing::FileIds::LeftOut);
        EXPECT_EQ(listing.Failure(), failure);
    }
}

TEST_F(FolderListingTest, ListsPlainlyWhereTheFastListingIsRefusedWithAnyCode)
{
    // Vista lacks the fast listing's options; the code it refuses them with is promised nowhere.
    World().files.AddFile(L"E:\\A\\Fambrelune.exe");
    for (const std::uint32_t refusal : {87u, 124u, 1u, 50u}) {
        SCOPED_TRACE(refusal);
        World().fastListingRefusal = refusal;
        FolderListing listing(L"E:\\A\\", FolderListing::FileIds::LeftOut);
        EXPECT_EQ(listing.Failure(), std::nullopt);
        EXPECT_EQ(Listed(listing), (std::vector<std::pair<std::wstring, bool>>{{L"Fambrelune.exe", false}}));
    }
}

TEST_F(FolderListingTest, ListsWithoutIdsWhereTheListingsWithIdsAreRefusedWithAnyCode)
{
    // Before Windows 8 the listing with 128-bit ids is refused, with one of several codes; where the
    // one with 64-bit ids is refused too, the plain listing serves, without ids.
    World().files.AddFolder(L"E:\\A\\B");
    for (const std::uint32_t refusal : {87u, 124u, 50u, 1u, 5u}) {
        SCOPED_TRACE(refusal);
        World().longIdListingRefusal = refusal;
        World().idListingRefusal = 0;
        FolderListing withShortIds(L"E:\\A\\", FolderListing::FileIds::Listed);
        EXPECT_EQ(Listed(withShortIds), (std::vector<std::pair<std::wstring, bool>>{{L"B", true}}));

        World().idListingRefusal = refusal;
        FolderListing withoutIds(L"E:\\A\\", FolderListing::FileIds::Listed);
        EXPECT_EQ(withoutIds.Failure(), std::nullopt);
        EXPECT_EQ(Listed(withoutIds), (std::vector<std::pair<std::wstring, bool>>{{L"B", false}}));
    }
}

}  // namespace
}  // namespace platform
