#include "platform/paths.h"

#include "tests/fake_world_test.h"

namespace platform {
namespace {

class FileExistsTest : public FakeWorldTest {};

// The system reports a link's own attributes (Windows' way, which the fake follows): the file test
// must look at what the link leads to.
TEST_F(FileExistsTest, AnswersForWhatALinkLeadsTo)
{
    auto& files = World().files;
    files.AddFile(L"E:\\Fichier.exe");
    files.AddFile(L"E:\\Verrouille.exe");
    files.Find(L"E:\\Verrouille.exe")->locked = true;
    files.AddFolder(L"E:\\Dossier");
    files.AddFileLink(L"E:\\VersFichier.exe", L"E:\\Fichier.exe");
    files.AddFileLink(L"E:\\VersVerrouille.exe", L"E:\\Verrouille.exe");
    files.AddLink(L"E:\\VersDossier.exe", L"E:\\Dossier");
    files.AddFile(L"E:\\Perdu.exe");
    files.AddFileLink(L"E:\\Pendant.exe", L"E:\\Perdu.exe");
    files.AddFileLink(L"E:\\Dossier\\VersPerdu.exe", L"E:\\Perdu.exe");
    files.Delete(L"E:\\Perdu.exe");
    files.AddFileLink(L"E:\\Refuse.exe", L"E:\\Fichier.exe");
    files.MakeUnlistable(L"E:\\Refuse.exe");

    struct Case {
        std::wstring path;
        bool file;
    };
    const Case cases[] = {
        // Files, reached directly or through a link, locked or not.
        {L"E:\\Fichier.exe", true},
        {L"e:/fichier.EXE", true},
        {L"E:\\Verrouille.exe", true},
        {L"E:\\VersFichier.exe", true},
        {L"E:\\VersVerrouille.exe", true},
        // A folder, a link to one, a dangling link, a link the system refuses to open, nothing.
        {L"E:\\Dossier", false},
        {L"E:\\VersDossier.exe", false},
        {L"E:\\Pendant.exe", false},
        {L"E:\\Dossier\\VersPerdu.exe", false},
        {L"E:\\Refuse.exe", false},
        {L"E:\\Absent.exe", false},
        {L"E:\\Pendant.exe\\x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExists(c.path), c.file);
    }
}

}  // namespace
}  // namespace platform
