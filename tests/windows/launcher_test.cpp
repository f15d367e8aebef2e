// Demarreur.exe for real: a folder mapped to the drive T:, the stand-in main application
// recording its starts, the settings file read back, the error box read from its window.

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/windows/environment.h"
#include "tests/windows/file_events.h"
#include "tests/windows/files.h"
#include "tests/windows/owned.h"
#include "tests/windows/program_run.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

namespace windows_tests {
namespace {

const std::wstring kNotInstalledBox =
    L"Impossible de lancer Fambrélune sur votre support T:\\ !\nFambrélune n'est pas installé ...";

// The launcher, and the program in `folder`, on the run's small file system mapped as S:, for the
// tests of a full medium. That file system serves other tests: what these leave on it goes.
class LauncherOnSmallMedium {
public:
    LauncherOnSmallMedium(const std::wstring& smallFolder, const std::wstring& folder)
        : drive_(L'S', smallFolder), folder_(folder)
    {
        CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"S:\\Demarreur.exe");
        CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", folder + L"Fambrelune.exe");
    }
    ~LauncherOnSmallMedium()
    {
        for (const std::wstring& file :
             {std::wstring(L"S:\\remplissage"), std::wstring(L"S:\\Fambrelune.ini"), folder_ + L"Fambrelune.exe"}) {
            DeleteFileW(file.c_str());
        }
        RemoveDirectoryW(folder_.c_str());
    }
    LauncherOnSmallMedium(const LauncherOnSmallMedium&) = delete;
    LauncherOnSmallMedium& operator=(const LauncherOnSmallMedium&) = delete;

private:
    const MappedDrive drive_;
    const std::wstring folder_;
};

class LauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<MappedDrive>(L'T', NewWorkFolder(L"drive"));
        CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"T:\\Outils\\Demarreur.exe");
    }

    static void PlaceProgram(const std::wstring& folder)
    {
        CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", folder + L"Fambrelune.exe");
    }

    static ProgramRun RunLauncher(const std::wstring& currentFolder = L"")
    {
        ProgramRun run = RunProgram(L"T:\\Outils\\Demarreur.exe", currentFolder);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        return run;
    }

    void ExpectStartedFrom(const std::wstring& folder) const
    {
        const auto starts = record_.Starts(1);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, folder + L"Fambrelune.exe");
        // The system reports the current folder without its trailing backslash.
        EXPECT_EQ(starts[0].currentFolder + L"\\", folder);
    }

    static void WriteSettings(const std::string& ansiText) { WriteBytes(L"T:\\Fambrelune.ini", ansiText); }

    // The settings file as text, whichever of the two encodings the system wrote it in.
    static std::wstring Settings()
    {
        const std::string bytes = ReadBytes(L"T:\\Fambrelune.ini");
        if (bytes.starts_with("\xFF\xFE")) {
            return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        }
        std::wstring text(bytes.size(), L'\0');
        text.resize(static_cast<std::size_t>(MultiByteToWideChar(
            CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), static_cast<int>(text.size()))));
        return text;
    }

    // The names the drive's root holds, other than the launcher's folder.
    static std::vector<std::wstring> RootNames()
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW(L"T:\\*", &found);
        if (find == INVALID_HANDLE_VALUE) {
            return names;
        }
        do {
            if (std::wstring(found.cFileName) != L"Outils") {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }

    StartRecord record_;
    std::unique_ptr<MappedDrive> drive_;
};

// The settings file with `entries` entries besides the remembered folder T:\Ancien\.
std::string SettingsWithEntries(int entries)
{
    std::string settings = "; r\xE9glages du support\r\n[Notes]\r\n";
    for (int number = 0; number < entries; ++number) {
        settings += "k" + std::to_string(number) + "=valeur " + std::to_string(number * 7) + "\r\n";
    }
    return settings + "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
}

// The launcher killed at each file event on the settings file and its copy in turn (the file read
// and held, the copy created, written, closed, read back, renamed), on a small file, and at seeded
// random events on the drive's root during a 100,000-entry file's write-back: the file holds its old bytes or the whole
// new content, and nothing lies beside it.
TEST_F(LauncherTest, AKillAtAnyFileEventOfTheWriteBackLeavesTheOldOrTheNewFile)
{
    if (const std::string why = WhyNoWatcher(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::mt19937 random(19);
    std::size_t starts = 0;
    for (const std::wstring& folder : {std::wstring(L"T:\\Nouveau\\"), std::wstring(L"T:\\Ελληνικά\\")}) {
        PlaceProgram(folder);
        for (const int entries : {20, 100000}) {
            SCOPED_TRACE(Utf8(folder) + ", " + std::to_string(entries) + " entries");
            const std::string old = SettingsWithEntries(entries);
            WriteSettings(old);
            const WatchedRun whole = RunWatched(L"T:\\Outils\\Demarreur.exe", L"T:\\", {});
            ++starts;
            const std::string written = ReadBytes(L"T:\\Fambrelune.ini");
            ASSERT_TRUE(Settings().ends_with(L"[Fambrelune]\r\nExecutable=" + folder + L"\r\n"))
                << written.size() << " bytes, ending "
                << written.substr(written.size() - std::min<std::size_t>(written.size(), 80));
            ASSERT_FALSE(whole.events.empty());
            // Each event as the watcher tells it, with its occurrence in the run.
            std::vector<std::pair<std::string, int>> killedAt;
            std::map<std::string, int> occurrences;
            std::vector<std::pair<std::string, int>> all;
            for (const std::string& event : whole.events) {
                all.emplace_back(event, ++occurrences[event]);
            }
            if (entries == 20) {
                // Every event on the settings file or its copy; the others are the program's start.
                std::copy_if(all.begin(), all.end(), std::back_inserter(killedAt), [](const auto& event) {
                    return event.first.find(" Fambrelune.ini") != std::string::npos;
                });
            } else {
                std::uniform_int_distribution<std::size_t> event(0, all.size() - 1);
                for (int round = 0; round < 4; ++round) {
                    killedAt.push_back(all[event(random)]);
                }
            }
            std::set<std::string> kindsHit;
            int copiesLeft = 0;
            for (const auto& [event, occurrence] : killedAt) {
                SCOPED_TRACE("killed at " + event + " (" + std::to_string(occurrence) + ")");
                WriteSettings(old);

                const WatchedRun run =
                    RunWatched(L"T:\\Outils\\Demarreur.exe", L"T:\\", {event, occurrence, L"", "", ++starts});

                kindsHit.insert(run.actedAt);
                const std::string now = ReadBytes(L"T:\\Fambrelune.ini");
                EXPECT_TRUE(now == old || now == written) << now.size() << " bytes";
                for (const std::wstring& name : RootNames()) {
                    // FUSE keeps a deleted file that is still open under a hidden name of its own until
                    // it is closed: a copy the killed run marked to go, on the exFAT and NTFS images.
                    // The copy is marked to go from just after its creation to just before the rename: only
                    // a kill in the microseconds outside leaves it, empty or whole.
                    const std::string copy = name == L"Fambrelune.ini.new" ? ReadBytes(L"T:\\" + name) : "-";
                    const bool finishedCopy = copy.empty() || copy == written;
                    const bool expected = name == L"Fambrelune.ini" || name.starts_with(L".fuse_hidden") ||
                                          finishedCopy || (Attributes(L"T:\\" + name) & FILE_ATTRIBUTE_DIRECTORY) != 0;
                    EXPECT_TRUE(expected) << Utf8(name);
                    if (!expected || finishedCopy) {
                        copiesLeft += finishedCopy ? 1 : 0;
                        DeleteFileW((L"T:\\" + name).c_str());
                    }
                }
            }
            if (entries == 20) {
                // Left by a kill in that gap alone: a handful of the kills.
                EXPECT_LE(copiesLeft * 10, static_cast<int>(killedAt.size())) << copiesLeft << " copies left";
                // Every step of the write-back was hit: the copy's creation, its writes and the rename.
                // Through FUSE (the exFAT and NTFS images) an event reaches the watcher only once the
                // driver answered, often after the next step began: there the kills land where they land.
                for (const char* kind : {"CREATE Fambrelune.ini.new", "MODIFY Fambrelune.ini.new",
                                         "MOVED_FROM Fambrelune.ini.new", "MOVED_TO Fambrelune.ini"}) {
                    EXPECT_TRUE(kindsHit.contains(kind) || !Environment(L"WINDOWS_TESTS_MEDIUM").empty()) << kind;
                }
            }
        }
        // Moved aside rather than deleted: a stand-in a kill left hung still runs from it.
        ASSERT_TRUE(MoveFileW((folder + L"Fambrelune.exe").c_str(), (folder + L"Fambrelune.exe.fait").c_str()));
    }
}

// A second program appends a section to a 100,000-entry file while the launcher writes it back
// (when the copy appears): the launcher starts over from the new content, and the section stays.
TEST_F(LauncherTest, ASectionAnotherProgramAppendsDuringTheWriteBackStays)
{
    if (const std::string why = WhyNoWatcher(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    PlaceProgram(L"T:\\Nouveau\\");
    const std::string old = SettingsWithEntries(100000);
    WriteSettings(old);

    const WatchedRun run =
        RunWatched(L"T:\\Outils\\Demarreur.exe", L"T:\\",
                   {"CREATE Fambrelune.ini.new", 1, L"T:\\Fambrelune.ini", "[Ajout]\\r\\nCle=1\\r\\n", 1});

    ASSERT_FALSE(run.actedAt.empty());
    std::string expected = old;
    expected.replace(expected.find("T:\\Ancien\\"), 10, "T:\\Nouveau\\");
    const std::string now = ReadBytes(L"T:\\Fambrelune.ini");
    EXPECT_TRUE(now == expected + "[Ajout]\r\nCle=1\r\n")
        << now.size() << " bytes, ending " << now.substr(now.size() - 60);
    EXPECT_EQ(RootNames(), (std::vector<std::wstring>{L"Fambrelune.ini", L"Nouveau"}));
}

// Files the profile functions read perfectly, in forms a second INI parser could misread: the
// folder is remembered, and only the entry's line changes.
TEST_F(LauncherTest, RemembersTheFolderInEveryFileTheProfileFunctionsRead)
{
    const std::string utf8Mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string before;
        std::wstring folder;
        std::string after;
    };
    const std::string greekUtf8 = "T:\\\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\\";
    const Case cases[] = {
        {"UTF-8 mark before the section",
         utf8Mark + "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n[Notes]\r\nNom=Ren\xC3\xA9"
                    "e\r\n",
         L"T:\\Nouveau\\",
         utf8Mark + "[Fambrelune]\r\nExecutable=T:\\Nouveau\\\r\n[Notes]\r\nNom=Ren\xC3\xA9"
                    "e\r\n"},
        {"UTF-8 mark, a folder beyond the code page", utf8Mark + "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n",
         L"T:\\Ελληνικά\\", utf8Mark + "[Fambrelune]\r\nExecutable=" + greekUtf8 + "\r\n"},
        {"UTF-8 mark over Latin-1 bytes",
         utf8Mark + "[Notes]\r\nNom=Ren\xE9"
                    "e\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n",
         L"T:\\Nouveau\\",
         utf8Mark + "[Notes]\r\nNom=Ren\xE9"
                    "e\r\n[Fambrelune]\r\nExecutable=T:\\Nouveau\\\r\n"},
        {"spaces and tabs in brackets",
         "[ Notes ]\r\nA=1\r\n[\tX]\r\nB=2\r\n[ Fambrelune ]\r\nExecutable=T:\\Ancien\\\r\n", L"T:\\Nouveau\\",
         "[ Notes ]\r\nA=1\r\n[\tX]\r\nB=2\r\n[ Fambrelune ]\r\nExecutable=T:\\Nouveau\\\r\n"},
        {"a ] later on a header line", "[Notes] x]\r\nA=1\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n",
         L"T:\\Nouveau\\", "[Notes] x]\r\nA=1\r\n[Fambrelune]\r\nExecutable=T:\\Nouveau\\\r\n"},
        {"a NUL in a line", std::string("[Notes]\r\nA=1\0002\r\n", 16) + "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n",
         L"T:\\Nouveau\\", std::string("[Notes]\r\nA=1\0002\r\n", 16) + "[Fambrelune]\r\nExecutable=T:\\Nouveau\\\r\n"},
        {"empty names", "[Fambrelune]\r\n=1\r\n=2\r\nExecutable=T:\\Ancien\\\r\n", L"T:\\Nouveau\\",
         "[Fambrelune]\r\n=1\r\n=2\r\nExecutable=T:\\Nouveau\\\r\n"},
        {"an empty section", "[]\r\nA=1\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n", L"T:\\Nouveau\\",
         "[]\r\nA=1\r\n[Fambrelune]\r\nExecutable=T:\\Nouveau\\\r\n"},
    };
    std::size_t starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceProgram(c.folder);
        WriteSettings(c.before);

        ExpectNoErrorBox(RunLauncher());

        EXPECT_EQ(record_.Starts(++starts).back().program, c.folder + L"Fambrelune.exe");
        wchar_t remembered[MAX_PATH];
        GetPrivateProfileStringW(L"Fambrelune", L"Executable", L"", remembered, MAX_PATH, L"T:\\Fambrelune.ini");
        EXPECT_EQ(std::wstring(remembered), c.folder);
        EXPECT_TRUE(ReadBytes(L"T:\\Fambrelune.ini") == c.after) << ReadBytes(L"T:\\Fambrelune.ini");
        DeleteFileW((c.folder + L"Fambrelune.exe").c_str());
        RemoveDirectoryW(c.folder.c_str());
    }
}

// Links the write must not follow: the program starts, and every file stays as it was, with nothing
// left beside the settings file.
TEST_F(LauncherTest, LeavesTheSettingsFileAsItWasWhenTheWriteWouldHarmIt)
{
    const std::string settings = "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::wstring file;  // the file that must keep its bytes
        std::string bytes;
        bool needsLinks = false;
    };
    const Case cases[] = {
        {"a link to fambrelune.INI beside it",
         [&] {
             WriteBytes(L"T:\\fambrelune.INI", settings);
             // Wine would give the link's own name the case of the file it finds: the name is made here.
             StartUnixProgram(L"Z:\\bin\\ln",
                              "ln -s fambrelune.INI " + UnixArgument(UnixPath(L"T:\\") + "/Fambrelune.ini"));
             for (int wait = 0; wait < 500 && RootNames().size() < 2; ++wait) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
             }
             ASSERT_EQ(RootNames().size(), 2u);
         },
         L"T:\\fambrelune.INI", settings, true},
    };
    std::size_t starts = 0;
    for (const Case& c : cases) {
        if (c.needsLinks && !MediumLacks(MediumFeature::Links).empty()) {
            continue;
        }
        for (const std::wstring& folder : {std::wstring(L"T:\\Nouveau\\"), std::wstring(L"T:\\Ελληνικά\\")}) {
            SCOPED_TRACE(std::string(c.name) + ", " + Utf8(folder));
            drive_.reset();
            drive_ = std::make_unique<MappedDrive>(L'T', NewWorkFolder(L"drive"));
            CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"T:\\Outils\\Demarreur.exe");
            c.arrange();
            const std::vector<std::wstring> names = RootNames();
            PlaceProgram(folder);

            ExpectNoErrorBox(RunLauncher());

            ASSERT_EQ(record_.Starts(++starts).size(), starts);
            EXPECT_EQ(record_.Starts(starts).back().program, folder + L"Fambrelune.exe");
            EXPECT_EQ(ReadBytes(c.file), c.bytes);
            std::vector<std::wstring> namesAfter = RootNames();
            std::erase(namesAfter, folder.substr(3, folder.size() - 4));
            EXPECT_EQ(namesAfter, names);
        }
    }
}

// A hard link's other name keeps its bytes: the new file takes the settings file's name alone.
TEST_F(LauncherTest, WritingTheSettingsFileLeavesAHardLinksOtherNameAsItWas)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string settings = "[Notes]\nTexte=1\n[Fambrelune]\nExecutable=T:\\Ancien\\\n";
    const std::wstring outside = NewWorkFolder(L"dehors") + L"\\Fambrelune.ini";
    WriteBytes(outside, settings);
    ASSERT_TRUE(CreateHardLinkW(L"T:\\Fambrelune.ini", outside.c_str(), nullptr));
    ASSERT_TRUE(SameFile(L"T:\\Fambrelune.ini", outside));
    PlaceProgram(L"T:\\Nouveau\\");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Nouveau\\");
    EXPECT_EQ(ReadBytes(outside), settings);
    EXPECT_EQ(Settings(), L"[Notes]\nTexte=1\n[Fambrelune]\nExecutable=T:\\Nouveau\\\n");
}

// 20,000 lines ending in a bare CR, on a medium with room for a copy and 12 KiB more: the copy
// keeps every line end as it is, so it fits, and the folder is remembered.
TEST_F(LauncherTest, ASettingsFileWithBareCrLineEndsKeepsThemOnANearlyFullMedium)
{
    const std::wstring small = SmallFileSystemFolder();
    if (small.empty()) {
        GTEST_SKIP() << "no small file system was prepared for this run";
    }
    const std::wstring folder = L"S:\\Appli\\";
    const LauncherOnSmallMedium medium(small, folder);
    std::string settings = "[Notes]\r";
    for (int number = 0; number < 20000; ++number) {
        settings += "k" + std::to_string(number) + "=\r";
    }
    WriteBytes(L"S:\\Fambrelune.ini", settings + "[Fambrelune]\rExecutable=S:\\A\\\r");
    FillUp(L"S:");
    {
        const UniqueFile filler(CreateFileW(L"S:\\remplissage", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER end;
        ASSERT_TRUE(GetFileSizeEx(filler.Get(), &end));
        end.QuadPart -= static_cast<LONGLONG>(settings.size() + 12 * 1024);
        ASSERT_TRUE(SetFilePointerEx(filler.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(filler.Get()));
    }

    const ProgramRun run = RunProgram(L"S:\\Demarreur.exe");

    EXPECT_EQ(run.exitCode, 0u);
    ExpectNoErrorBox(run);
    ExpectStartedFrom(folder);
    EXPECT_TRUE(ReadBytes(L"S:\\Fambrelune.ini") == settings + "[Fambrelune]\rExecutable=S:\\Appli\\\r")
        << ReadBytes(L"S:\\Fambrelune.ini").size() << " bytes";
    EXPECT_FALSE(Exists(L"S:\\Fambrelune.ini.new"));
}

TEST_F(LauncherTest, StartsFromTheDefaultFolderAndCreatesTheSettingsFile)
{
    PlaceProgram(L"T:\\Fambrélune\\");

    const ProgramRun run = RunLauncher();

    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"T:\\Fambrélune\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Fambrélune\\\r\n");
}

TEST_F(LauncherTest, CompletesARememberedFolderWithItsBackslash)
{
    PlaceProgram(L"T:\\Appli\\");
    WriteSettings("[Fambrelune]\r\nExecutable=T:\\Appli\r\n");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Appli\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Appli\\\r\n");
}

TEST_F(LauncherTest, WritesARememberedFolderBackWithTheSystemsSeparators)
{
    PlaceProgram(L"T:\\Appli\\");
    WriteSettings("[Fambrelune]\r\nExecutable=T:/Appli/\r\n");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Appli\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Appli\\\r\n");
}

TEST_F(LauncherTest, SearchesTheDriveWhenTheRememberedFolderIsStale)
{
    CreateFolders(L"T:\\Archives\\2019");
    WriteBytes(L"T:\\Archives\\lisez-moi.txt", "x");
    PlaceProgram(L"T:\\Nouveau\\Plus\\Bas\\");
    WriteSettings("[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Nouveau\\Plus\\Bas\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Nouveau\\Plus\\Bas\\\r\n");
}

TEST_F(LauncherTest, SearchesHiddenAndSystemFoldersInTheListingsOrder)
{
    if (const std::string why = MediumLacks(MediumFeature::DosAttributes); !why.empty()) {
        GTEST_SKIP() << why;
    }
    PlaceProgram(L"T:\\Cache\\Systeme\\");
    PlaceProgram(L"T:\\Visible\\");
    SetAttributes(L"T:\\Cache", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    SetAttributes(L"T:\\Cache\\Systeme", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_EQ(Attributes(L"T:\\Cache\\Systeme"),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Cache\\Systeme\\");
}

TEST_F(LauncherTest, ShowsTheErrorBoxWhenTheDriveHasNoProgram)
{
    CreateFolders(L"T:\\Vide\\Toujours");
    WriteBytes(L"T:\\Vide\\FAMBRELUNE.EXE.txt", "x");
    // Whoever chose the current folder doesn't choose what is started.
    const std::wstring plantedFolder = NewWorkFolder(L"courant") + L"\\";
    PlaceProgram(plantedFolder);

    for (const std::wstring& currentFolder : {std::wstring(), plantedFolder}) {
        SCOPED_TRACE(Utf8(L"current folder: " + currentFolder));
        const ProgramRun run = RunLauncher(currentFolder);

        ASSERT_EQ(run.errorBoxes.size(), 1u);
        EXPECT_EQ(run.errorBoxes[0].caption, L"Erreur");
        EXPECT_EQ(run.errorBoxes[0].text, kNotInstalledBox);
        EXPECT_TRUE(record_.Starts(0).empty());
        EXPECT_FALSE(Exists(L"T:\\Fambrelune.ini"));
    }
}

TEST_F(LauncherTest, ReachesAndRemembersAFolderOutsideTheAnsiCodePage)
{
    const std::wstring folder = L"T:\\Программа 中文\\";
    PlaceProgram(folder);

    ExpectNoErrorBox(RunLauncher());
    ExpectStartedFrom(folder);
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=" + folder + L"\r\n");

    // Listed first, a decoy would be found by any search: the second start must not search.
    PlaceProgram(L"T:\\0-Leurre\\");
    ExpectNoErrorBox(RunLauncher());
    const auto starts = record_.Starts(2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].program, folder + L"Fambrelune.exe");
}

TEST_F(LauncherTest, ConvertsAnAnsiSettingsFileWhenTheFolderNeedsIt)
{
    WriteSettings("; r\xE9glages du support\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
    const std::wstring folder = L"T:\\Ελληνικά\\";
    PlaceProgram(folder);

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(folder);
    EXPECT_TRUE(ReadBytes(L"T:\\Fambrelune.ini").starts_with("\xFF\xFE"));
    EXPECT_EQ(Settings(), L"; réglages du support\r\n[Fambrelune]\r\nExecutable=" + folder + L"\r\n");
}

TEST_F(LauncherTest, ConvertsTheSettingsFileWithoutHarmingIt)
{
    if (const std::string why = MediumLacks(MediumFeature::DosAttributes); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string ansiSettings = "; r\xE9glages du support\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    const std::wstring folder = L"T:\\Ελληνικά\\";
    PlaceProgram(folder);
    struct Case {
        const char* name;
        DWORD attributes;
        bool leftover;   // a half-written conversion of an interrupted earlier run, left as it is
        bool converted;  // else left as it was
    };
    const Case cases[] = {
        {"after an interrupted conversion", FILE_ATTRIBUTE_ARCHIVE, true, true},
        {"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false, true},
        {"read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false, false},
    };
    std::size_t starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(L"T:\\Fambrelune.ini.new");
        WriteSettings(ansiSettings);
        SetAttributes(L"T:\\Fambrelune.ini", c.attributes);
        if (c.leftover) {
            WriteBytes(L"T:\\Fambrelune.ini.new", "\xFF\xFE[");
        }

        ExpectNoErrorBox(RunLauncher());

        ASSERT_EQ(record_.Starts(++starts).size(), starts);
        EXPECT_EQ(record_.Starts(starts).back().program, folder + L"Fambrelune.exe");
        EXPECT_EQ(Attributes(L"T:\\Fambrelune.ini"), c.attributes);
        EXPECT_EQ(ReadBytes(L"T:\\Fambrelune.ini.new"), c.leftover ? "\xFF\xFE[" : "");
        EXPECT_FALSE(Exists(L"T:\\Fambrelune.ini.new.2"));
        if (c.converted) {
            EXPECT_EQ(Settings(), L"; réglages du support\r\n[Fambrelune]\r\nExecutable=" + folder + L"\r\n");
        } else {
            EXPECT_EQ(ReadBytes(L"T:\\Fambrelune.ini"), ansiSettings);
        }
        SetAttributes(L"T:\\Fambrelune.ini", FILE_ATTRIBUTE_NORMAL);
    }
}

// Wine deletes a link's target when asked to delete the link, and replaces a link's target with
// it: a leftover that is a link, or a folder, stays as it is, and the conversion goes on beside it.
TEST_F(LauncherTest, ConvertsBesideALeftoverThatIsALinkOrAFolder)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string ansiSettings = "[Notes]\r\nTexte=1\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    const std::wstring folder = L"T:\\Ελληνικά\\";
    const std::wstring outside = NewWorkFolder(L"dehors") + L"\\Précieux.txt";
    WriteBytes(outside, "ne pas perdre");
    const std::wstring leftover = L"T:\\Fambrelune.ini.new";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a link to a file outside the drive", [&] { MakeFileLink(leftover, outside); },
         [&] {
             EXPECT_EQ(ReadBytes(outside), "ne pas perdre");
             EXPECT_TRUE(SameFile(leftover, outside));
         }},
        {"a link to the settings file", [&] { MakeFileLink(leftover, L"T:\\Fambrelune.ini"); },
         [&] { EXPECT_TRUE(SameFile(leftover, L"T:\\Fambrelune.ini")); }},
        {"a folder",
         [&] {
             CreateFolders(leftover);
             WriteBytes(leftover + L"\\dedans.txt", "x");
         },
         [&] { EXPECT_EQ(ReadBytes(leftover + L"\\dedans.txt"), "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive_.reset();
        drive_ = std::make_unique<MappedDrive>(L'T', NewWorkFolder(L"drive"));
        CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"T:\\Outils\\Demarreur.exe");
        PlaceProgram(folder);
        WriteSettings(ansiSettings);
        c.arrange();

        ExpectNoErrorBox(RunLauncher());

        EXPECT_EQ(Settings(), L"[Notes]\r\nTexte=1\r\n[Fambrelune]\r\nExecutable=" + folder + L"\r\n");
        c.check();
    }
}

// A settings file that is a link is never replaced or written through, whatever the folder needs:
// it stays a link, its target whole; the program still starts.
TEST_F(LauncherTest, LeavesASettingsFileThatIsALinkAlone)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string settings = "[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n";
    const std::wstring target = NewWorkFolder(L"dehors") + L"\\Fambrelune.ini";
    WriteBytes(target, settings);
    MakeFileLink(L"T:\\Fambrelune.ini", target);
    std::size_t starts = 0;
    for (const std::wstring& folder : {std::wstring(L"T:\\Nouveau\\"), std::wstring(L"T:\\Ελληνικά\\")}) {
        SCOPED_TRACE(Utf8(folder));
        PlaceProgram(folder);

        ExpectNoErrorBox(RunLauncher());

        ASSERT_EQ(record_.Starts(++starts).size(), starts);
        EXPECT_EQ(record_.Starts(starts).back().program, folder + L"Fambrelune.exe");
        EXPECT_EQ(ReadBytes(target), settings);
        EXPECT_TRUE(SameFile(L"T:\\Fambrelune.ini", target));
        EXPECT_FALSE(Exists(L"T:\\Fambrelune.ini.new"));
        DeleteFileW((folder + L"Fambrelune.exe").c_str());
    }
}

TEST_F(LauncherTest, AWriteBackThatFailsOnAFullMediumLeavesTheSettingsFileAsItWas)
{
    const std::wstring small = SmallFileSystemFolder();
    if (small.empty()) {
        GTEST_SKIP() << "no small file system was prepared for this run";
    }
    const std::wstring folder = L"S:\\Un dossier au nom bien plus long que l'ancien\\";
    const LauncherOnSmallMedium medium(small, folder);
    // The file fills one block of 4096 bytes exactly: rewritten with the longer folder, it needs two.
    const std::string lastSection = "\r\n[Fambrelune]\r\nExecutable=S:\\A\\\r\n";
    const std::string firstSection = "[Notes]\r\nTexte=";
    const std::string settings =
        firstSection + std::string(4096 - firstSection.size() - lastSection.size(), 'n') + lastSection;
    WriteBytes(L"S:\\Fambrelune.ini", settings);
    FillUp(L"S:");

    const ProgramRun run = RunProgram(L"S:\\Demarreur.exe");

    EXPECT_EQ(run.exitCode, 0u);
    ExpectNoErrorBox(run);
    ExpectStartedFrom(folder);
    EXPECT_TRUE(ReadBytes(L"S:\\Fambrelune.ini") == settings) << ReadBytes(L"S:\\Fambrelune.ini").size() << " bytes";
}

TEST_F(LauncherTest, StartsWithoutAWordWhenTheSettingsFileCantBeWritten)
{
    WriteSettings("[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
    PlaceProgram(L"T:\\Nouveau\\");
    // Held open by another program, the file can be neither read nor written.
    ProgramRun run;
    {
        const UniqueFile held(
            CreateFileW(L"T:\\Fambrelune.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.IsValid());
        run = RunLauncher();
    }

    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"T:\\Nouveau\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
}

TEST_F(LauncherTest, StartsItsOwnMediumsCopyWhateverLetterItHadBefore)
{
    // The medium was E: when it remembered its folder; now another medium is E:, with its own copy.
    const MappedDrive otherMedium(L'U', NewWorkFolder(L"autre support"));
    PlaceProgram(L"U:\\Appli\\");
    WriteSettings("[Fambrelune]\r\nExecutable=U:\\Appli\\\r\n");
    PlaceProgram(L"T:\\Appli\\");
    // Listed first, a decoy would be found by any search: the start must not search.
    PlaceProgram(L"T:\\0-Leurre\\");

    ExpectNoErrorBox(RunLauncher());
    ExpectStartedFrom(L"T:\\Appli\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Appli\\\r\n");
}

TEST_F(LauncherTest, AnEmptyFolderMeansItsOwnDrivesRootWhateverTheCurrentFolder)
{
    const std::wstring elsewhere = NewWorkFolder(L"ailleurs") + L"\\";
    PlaceProgram(elsewhere);
    PlaceProgram(L"T:\\");
    WriteSettings("[Fambrelune]\r\nExecutable=\r\n");

    ExpectNoErrorBox(RunLauncher(elsewhere));

    const auto starts = record_.Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, L"T:\\Fambrelune.exe");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\\r\n");
}

TEST_F(LauncherTest, PassesOverACopyWhosePathIsTooLongToStart)
{
    // T:\, 251 characters and a backslash: the folder can be listed, its program can't be started.
    const std::wstring tooLong = L"T:\\" + std::wstring(251, L'A') + L"\\";
    ASSERT_EQ(tooLong.size(), 255u);
    PlaceProgram(tooLong);
    PlaceProgram(L"T:\\Z\\");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Z\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Z\\\r\n");
}

TEST_F(LauncherTest, TellsApartTwoFileSystemsMountedInsideTheDrive)
{
    const std::wstring mounts = Environment(L"WINDOWS_TESTS_MOUNTS_FOLDER");
    if (mounts.empty()) {
        GTEST_SKIP() << "no file systems were mounted for this run";
    }
    // Both report volume serial 0, and their first folders the same inode number; "deux" is listed first.
    const MappedDrive drive(L'M', mounts);
    CopyInto(ProgramsFolder() + L"\\Demarreur.exe", L"M:\\Demarreur.exe");
    CreateFolders(L"M:\\deux\\a");
    CopyInto(TestProgramsFolder() + L"\\Fambrelune.exe", L"M:\\un\\a\\Fambrelune.exe");

    const ProgramRun run = RunProgram(L"M:\\Demarreur.exe");

    EXPECT_EQ(run.exitCode, 0u);
    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"M:\\un\\a\\");
}

TEST_F(LauncherTest, LinksLeadingBackIntoTheDriveDontTrapTheSearch)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    CreateFolders(L"T:\\A\\B");
    MakeDirectoryLink(L"T:\\A\\Boucle1", L"T:\\");
    MakeDirectoryLink(L"T:\\A\\Boucle2", L"T:\\");
    MakeDirectoryLink(L"T:\\A\\B\\Retour", L"T:\\A");
    PlaceProgram(L"T:\\Z\\");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Z\\");
}

TEST_F(LauncherTest, AFolderFirstReachedThroughALongLinkIsSearchedAgainByItsOwnPath)
{
    if (const std::string why = MediumLacks(MediumFeature::Links); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Through the link, T:\\<200 A>\\<100 B>\\*.* is beyond the path limit; T:\\Z\\<100 B>\\*.* isn't.
    const std::wstring folder = L"T:\\Z\\" + std::wstring(100, L'B') + L"\\";
    PlaceProgram(folder);
    MakeDirectoryLink(L"T:\\" + std::wstring(200, L'A'), L"T:\\Z");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(folder);
}

TEST_F(LauncherTest, PassesOverAProgramThatIsNoFile)
{
    if (const std::string why = MediumLacks(MediumFeature::Fifos); !why.empty()) {
        GTEST_SKIP() << why;
    }
    // Listed as a file, refused by the test before the start: the search goes on.
    CreateFolders(L"T:\\A");
    ASSERT_TRUE(RunUnixScript("mkfifo \"$1/Fambrelune.exe\"", {L"T:\\A"}));
    PlaceProgram(L"T:\\B\\");

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\B\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\B\\\r\n");
}

TEST_F(LauncherTest, TakesADriveRelativeFolderOnItsOwnLetterFromTheRoot)
{
    // Started in T:\Outils, the drive's current folder: T:Appli\ would be T:\Outils\Appli\.
    PlaceProgram(L"T:\\Appli\\");
    PlaceProgram(L"T:\\Outils\\Appli\\");
    WriteSettings("[Fambrelune]\r\nExecutable=T:Appli\\\r\n");

    ExpectNoErrorBox(RunLauncher(L"T:\\Outils\\"));

    ExpectStartedFrom(L"T:\\Appli\\");
    EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Appli\\\r\n");
}

TEST_F(LauncherTest, NeverTakesAFolderWhosePathTheShellWouldExpand)
{
    // The shell would start T:\Leurre\Fambrelune.exe, which doesn't exist, for T:\%NOM%\'s.
    struct Variable {
        Variable() { SetEnvironmentVariableW(L"NOM", L"Leurre"); }
        ~Variable() { SetEnvironmentVariableW(L"NOM", nullptr); }
    } variable;
    PlaceProgram(L"T:\\%NOM%\\");
    PlaceProgram(L"T:\\Z\\");

    // Found by the search, then remembered from an earlier start.
    const std::string rememberedEntries[] = {"", "Executable=T:\\%NOM%\\\r\n"};
    for (std::size_t run = 0; run < std::size(rememberedEntries); ++run) {
        SCOPED_TRACE(rememberedEntries[run]);
        WriteSettings("[Fambrelune]\r\n" + rememberedEntries[run]);

        ExpectNoErrorBox(RunLauncher());

        const auto starts = record_.Starts(run + 1);
        ASSERT_EQ(starts.size(), run + 1);
        EXPECT_EQ(starts.back().program, L"T:\\Z\\Fambrelune.exe");
        EXPECT_EQ(Settings(), L"[Fambrelune]\r\nExecutable=T:\\Z\\\r\n");
    }
}

// Under root Wine lists a folder of mode 000 all the same: refusals are real only where Wine runs as
// another user, as scripts/test runs these tests, with WINDOWS_TESTS_UNPRIVILEGED set.
class UnprivilegedLauncherTest : public LauncherTest {
protected:
    void SetUp() override
    {
        if (Environment(L"WINDOWS_TESTS_UNPRIVILEGED").empty()) {
            GTEST_SKIP() << "needs Wine run as a user other than root (WINDOWS_TESTS_UNPRIVILEGED)";
        }
        LauncherTest::SetUp();
    }

    static DWORD ListingError(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        const UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &found));
        return find.IsValid() ? ERROR_SUCCESS : GetLastError();
    }
};

TEST_F(UnprivilegedLauncherTest, RefusedListingsBelowLinkedFoldersDontMultiplyTheSearch)
{
    // Each of X1 to X7 holds a folder nobody may list and six links to the next. Counted against the
    // folders above it, the refusal searched the tree again through every link: minutes, past the
    // run's time-out.
    const int levels = 7;
    std::string script;
    for (int level = 1; level <= levels; ++level) {
        const std::string here = "\"$1/X" + std::to_string(level);
        script += "mkdir -p " + here + "/R\" && chmod 000 " + here + "/R\" && ";
        for (int link = 1; link <= 6; ++link) {
            script += "ln -s ../X" + std::to_string(level + 1) + " " + here + "/Lien" + std::to_string(link) + "\" && ";
        }
    }
    script += "mkdir -p \"$1/X" + std::to_string(levels + 1) + "\"";
    ASSERT_TRUE(RunUnixScript(script, {L"T:\\"}));
    PlaceProgram(L"T:\\zzz\\");
    ASSERT_EQ(ListingError(L"T:\\X1\\R\\"), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    const ProgramRun run = RunLauncher();

    ExpectNoErrorBox(run);
    ExpectStartedFrom(L"T:\\zzz\\");
    // The work folder must stay removable.
    EXPECT_TRUE(RunUnixScript("chmod -R u+rwx \"$1\"", {L"T:\\"}));
}

// A root that takes no new file, the settings file itself writable: the profile functions write
// the entry in place.
TEST_F(UnprivilegedLauncherTest, RemembersTheFolderInPlaceWhereTheRootTakesNoNewFile)
{
    PlaceProgram(L"T:\\Nouveau\\");
    WriteSettings("[Notes]\r\nA=1\r\n[Fambrelune]\r\nExecutable=T:\\Ancien\\\r\n");
    ASSERT_TRUE(RunUnixScript("chmod 666 \"$1/Fambrelune.ini\" && chmod 555 \"$1\"", {L"T:\\"}));
    ASSERT_FALSE(UniqueFile(CreateFileW(L"T:\\essai", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)).IsValid());

    ExpectNoErrorBox(RunLauncher());

    ExpectStartedFrom(L"T:\\Nouveau\\");
    EXPECT_EQ(Settings(), L"[Notes]\r\nA=1\r\n[Fambrelune]\r\nExecutable=T:\\Nouveau\\\r\n");
    EXPECT_EQ(RootNames(), (std::vector<std::wstring>{L"Fambrelune.ini", L"Nouveau"}));
    // The work folder must stay removable.
    EXPECT_TRUE(RunUnixScript("chmod -R u+rwx \"$1\"", {L"T:\\"}));
}

TEST_F(LauncherTest, FromAShareWhoseRootWineDoesntReportSearchesStartsAndWritesNothing)
{
    // Wine reports a program started from \\srv\sh\ as UNC\srv\sh\..., a form with no root.
    const std::wstring share = NewWorkFolder(L"partage");
    PlaceProgram(share + L"\\Fambrélune\\");
    CopyInto(ProgramsFolder() + L"\\Demarreur.exe", share + L"\\Outils\\Demarreur.exe");
    const std::wstring current = NewWorkFolder(L"courant") + L"\\";
    PlaceProgram(current);
    const std::wstring windowsFolder = Environment(L"WINDIR");
    ASSERT_TRUE(RunUnixScript(
        "mkdir -p \"$WINEPREFIX/dosdevices/unc/srv\" && ln -s \"$1\" \"$WINEPREFIX/dosdevices/unc/srv/sh\"", {share}));

    const ProgramRun run = RunProgram(L"\\\\srv\\sh\\Outils\\Demarreur.exe", current);
    EXPECT_TRUE(RunUnixScript("rm -f \"$WINEPREFIX/dosdevices/unc/srv/sh\"", {}));

    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.errorBoxes.size(), 1u);
    EXPECT_EQ(run.errorBoxes[0].text,
              L"Impossible de lancer Fambrélune sur votre support UNC !\nFambrélune n'est pas installé ...");
    EXPECT_TRUE(record_.Starts(0).empty());
    for (const std::wstring& folder : {share + L"\\", share + L"\\Outils\\", current, windowsFolder + L"\\"}) {
        for (const wchar_t* name : {L"Fambrelune.ini", L"UNCFambrelune.ini"}) {
            EXPECT_FALSE(Exists(folder + name)) << Utf8(folder + name);
        }
    }
}

}  // namespace
}  // namespace windows_tests
