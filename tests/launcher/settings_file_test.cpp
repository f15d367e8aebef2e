#include "launcher/settings_file.h"

#include <functional>

#include "platform/ini_text.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/fake_world_test.h"

namespace launcher {
namespace {

using platform::fake::Node;

const std::wstring kSettingsFile = L"E:\\Fambrelune.ini";
const std::wstring kLeftover = L"E:\\Fambrelune.ini.new";
const std::wstring kGreekFolder = L"E:\\Ελληνικά\\";
using platform::FileAttributes;
const FileAttributes kHiddenArchive{FileAttributes::kHidden | FileAttributes::kArchive};
// A file in the ANSI code page (1252 in the fakes) with a section the write must keep.
const std::string kAnsiSettings =
    "; r\xE9glages du support\r\n[Notes]\r\nTexte=\xE0 garder\r\n"
    "[Fambrelune]\r\nExecutable=E:\\Ancien\\\r\n";
const std::wstring kSettingsText = L"; réglages du support\r\n[Notes]\r\nTexte=à garder\r\n[Fambrelune]\r\n";

std::string Utf16File(const std::wstring& text)
{
    return "\xFF\xFE" + platform::ToUtf16LittleEndian(text);
}

std::string AnsiFile(const std::wstring& text)
{
    return platform::ToAnsiCodePage(text);
}

// Many short lines, each ended by `lineEnd`, and the section the entry goes in.
std::wstring Lines(const std::wstring& lineEnd, int count = 100)
{
    std::wstring lines = L"[Notes]" + lineEnd;
    for (int number = 0; number < count; ++number) {
        lines += L"N" + std::to_wstring(number) + L"=1" + lineEnd;
    }
    return lines + L"[Fambrelune]" + lineEnd;
}

class SettingsFileTest : public FakeWorldTest {
protected:
    void SetUp() override
    {
        FakeWorldTest::SetUp();
        StartAfresh();
    }

    static void StartAfresh()
    {
        platform::fake::ResetWorld();
        World().files.AddFolder(L"E:\\");
        World().files.AddFile(L"D:\\Documents\\Précieux.txt", "ne pas perdre");
    }

    static bool Write(const std::wstring& value)
    {
        platform::TIniFile settings(kSettingsFile);
        return WriteSettingsEntry(settings, L"Fambrelune", L"Executable", value);
    }

    // Every file and folder of both drives with its attributes and content; a link by its target.
    static std::string Snapshot()
    {
        std::string snapshot;
        const std::function<void(const Node&, const std::string&)> add = [&](const Node& node,
                                                                             const std::string& path) {
            for (const auto& child : node.children) {
                const std::string childPath = path + "\\" + platform::ToAnsiCodePage(child->name);
                snapshot += childPath + " [" + std::to_string(child->attributes.mask) + "] ";
                if (child->IsLink()) {
                    snapshot += child->linkTarget != nullptr ? "-> " + platform::ToAnsiCodePage(child->linkTarget->name)
                                                             : "-> (dangling)";
                } else {
                    snapshot += child->content;
                }
                snapshot += "\n";
                add(*child, childPath);
            }
        };
        for (const wchar_t* drive : {L"D:", L"E:"}) {
            add(*World().files.Find(drive + std::wstring(L"\\")), platform::ToAnsiCodePage(drive));
        }
        return snapshot;
    }

    static std::string Bytes(const std::wstring& path)
    {
        const Node* node = World().files.Find(path);
        return node != nullptr ? node->content : "(missing)";
    }

    static FileAttributes Attributes(const std::wstring& path) { return World().files.FindEntry(path)->attributes; }

    // A write of `value` over a settings file holding `before`, and what the file holds after.
    struct WriteCase {
        const char* name;
        std::string before;  // "(missing)" for no file
        std::wstring value;
        std::string after;
    };
    // A drive made ready by `arrange`.
    struct ArrangedCase {
        const char* name;
        std::function<void()> arrange;
    };
};

TEST_F(SettingsFileTest, WritesTheEntryInTheEncodingTheFolderNeeds)
{
    const WriteCase cases[] = {
        {"new file, ANSI folder", "(missing)", L"E:\\Appli\\", AnsiFile(L"[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n")},
        {"new file, folder beyond the code page", "(missing)", kGreekFolder,
         Utf16File(L"[Fambrelune]\r\nExecutable=" + kGreekFolder + L"\r\n")},
        {"ANSI file, ANSI folder", kAnsiSettings, L"E:\\Appli\\",
         AnsiFile(kSettingsText + L"Executable=E:\\Appli\\\r\n")},
        {"ANSI file converted", kAnsiSettings, kGreekFolder,
         Utf16File(kSettingsText + L"Executable=" + kGreekFolder + L"\r\n")},
        {"UTF-16 file kept", Utf16File(L"[Fambrelune]\r\nExecutable=E:\\Ancien\\\r\n"), kGreekFolder,
         Utf16File(L"[Fambrelune]\r\nExecutable=" + kGreekFolder + L"\r\n")},
        {"ANSI file, another section only", AnsiFile(L"[Notes]\r\nTexte=1"), kGreekFolder,
         Utf16File(L"[Notes]\r\nTexte=1\r\n[Fambrelune]\r\nExecutable=" + kGreekFolder + L"\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        if (c.before != "(missing)") {
            World().files.AddFile(kSettingsFile, c.before);
        }

        EXPECT_TRUE(Write(c.value));

        EXPECT_EQ(Bytes(kSettingsFile), c.after);
        EXPECT_EQ(World().files.Find(L"E:\\")->children.size(), 1u) << Snapshot();
    }
}

// A file that already holds the entry, as the profile functions read it, isn't written at all:
// its bytes stay, bare line ends and spaces included.
TEST_F(SettingsFileTest, WritesNothingWhenTheFileAlreadyHoldsTheEntry)
{
    const std::string cases[] = {
        "[Fambrelune]\nExecutable=E:\\Appli\\",
        "; notes\r[fambrelune]\r  executable = E:\\Appli\\  \r",
        Utf16File(L"[Fambrelune]\nExecutable=E:\\Appli\\\n"),
    };
    for (const std::string& before : cases) {
        SCOPED_TRACE(before);
        StartAfresh();
        World().files.AddFile(kSettingsFile, before, kHiddenArchive);
        World().files.changesBeforeKill = 0;

        EXPECT_TRUE(Write(L"E:\\Appli\\"));

        EXPECT_EQ(Bytes(kSettingsFile), before);
        EXPECT_EQ(World().files.changes, 0u);
    }
}

// Forms the profile functions read and write perfectly: the entry is remembered, its line alone
// changed (or added where they look for it), every other byte kept.
TEST_F(SettingsFileTest, ChangesOnlyTheEntrysLine)
{
    using platform::IniMarks;
    struct Case {
        const char* name;
        IniMarks marks;
        std::string before;
        std::string after;
    };
    const std::string utf8Mark = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"bare LF, no last line end", IniMarks::kUtf16Only, "; notes\n[Fambrelune]\n  executable = E:\\A\\  ",
         "; notes\n[Fambrelune]\nExecutable=E:\\Appli\\"},
        {"bare CR", IniMarks::kUtf16Only, "[Fambrelune]\rExecutable=E:\\A\\\r[Notes]\rX=1\r",
         "[Fambrelune]\rExecutable=E:\\Appli\\\r[Notes]\rX=1\r"},
        {"spaces and tabs in brackets", IniMarks::kUtf16Only,
         "[ Notes ]\r\nA=1\r\n[\tX]\r\n[ Fambrelune ]\r\nExecutable=E:\\A\\\r\n",
         "[ Notes ]\r\nA=1\r\n[\tX]\r\n[ Fambrelune ]\r\nExecutable=E:\\Appli\\\r\n"},
        {"a ] later on a header line", IniMarks::kUtf16Only, "[Notes] ]\r\nA=1\r\n[Fambrelune]\r\n",
         "[Notes] ]\r\nA=1\r\n[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n"},
        {"a NUL in a line", IniMarks::kUtf16Only, std::string("[Notes]\r\nA=1\0002\r\n", 16),
         std::string("[Notes]\r\nA=1\0002\r\n", 16) + "[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n"},
        {"empty names", IniMarks::kUtf16Only, "[Fambrelune]\r\n=1\r\n=2\r\n\r\n[Notes]\r\n",
         "[Fambrelune]\r\n=1\r\n=2\r\nExecutable=E:\\Appli\\\r\n\r\n[Notes]\r\n"},
        {"an empty section", IniMarks::kUtf16Only, "[]\r\nA=1\r\n",
         "[]\r\nA=1\r\n[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n"},
        // Windows reads the mark as part of the first line: the section there is not found.
        {"UTF-8 mark before the section, as Windows reads it", IniMarks::kUtf16Only,
         utf8Mark + "[Fambrelune]\r\nExecutable=E:\\A\\\r\n",
         utf8Mark + "[Fambrelune]\r\nExecutable=E:\\A\\\r\n[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n"},
        {"UTF-8 mark before the section, as Wine reads it", IniMarks::kEvery,
         utf8Mark + "[Fambrelune]\r\nExecutable=E:\\A\\\r\n[Notes]\r\nNom=Ren\xC3\xA9"
                    "e\r\n",
         utf8Mark + "[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n[Notes]\r\nNom=Ren\xC3\xA9"
                    "e\r\n"},
        // Latin-1 after a UTF-8 mark: what Windows reads in the ANSI code page.
        {"UTF-8 mark over Latin-1 bytes", IniMarks::kUtf16Only,
         utf8Mark + "[Notes]\r\nNom=Ren\xE9"
                    "e\r\n",
         utf8Mark + "[Notes]\r\nNom=Ren\xE9"
                    "e\r\n[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        World().profileMarks = c.marks;
        World().files.AddFile(kSettingsFile, c.before, kHiddenArchive);

        EXPECT_TRUE(Write(L"E:\\Appli\\"));

        EXPECT_EQ(Bytes(kSettingsFile), c.after);
        EXPECT_EQ(Attributes(kSettingsFile), kHiddenArchive);
        EXPECT_EQ(World().files.Find(L"E:\\")->children.size(), 1u) << Snapshot();
    }
}

// The profile functions of Windows read a file with a UTF-8 or big-endian mark in the ANSI code
// page; a folder it can't hold still gets remembered, the file going to UTF-16 with its text as
// they read it.
TEST_F(SettingsFileTest, AFileWithAMarkWindowsDoesntHonourKeepsItsTextInUtf16)
{
    for (const std::string mark : {"\xEF\xBB\xBF", "\xFE\xFF"}) {
        SCOPED_TRACE(mark);
        StartAfresh();
        const std::string before = mark +
                                   "[Notes]\r\nNom=Ren\xE9"
                                   "e\r\n";
        World().files.AddFile(kSettingsFile, before);

        EXPECT_TRUE(Write(kGreekFolder));

        EXPECT_EQ(Bytes(kSettingsFile), Utf16File(platform::FromAnsiCodePage(before) + L"[Fambrelune]\r\nExecutable=" +
                                                  kGreekFolder + L"\r\n"));
    }
}

// Where the profile functions honour the mark (Wine's), the file keeps its encoding, and its
// first line stays a section, whatever the folder needs.
TEST_F(SettingsFileTest, AFileWithAMarkTheSystemHonoursKeepsItsEncoding)
{
    struct Case {
        std::string mark;
        platform::IniEncoding encoding;
    };
    for (const Case& c : {Case{"\xEF\xBB\xBF", platform::IniEncoding::kUtf8},
                          Case{"\xFE\xFF", platform::IniEncoding::kUtf16BigEndian}}) {
        SCOPED_TRACE(c.mark);
        StartAfresh();
        World().profileMarks = platform::IniMarks::kEvery;
        const auto encoded = [&](const std::wstring& text) { return platform::EncodeIniText(text, c.encoding); };
        World().files.AddFile(kSettingsFile,
                              c.mark + encoded(L"[Fambrelune]\r\nExecutable=E:\\A\\\r\n[Notes]\r\nNom=Renée\r\n"));

        EXPECT_TRUE(Write(kGreekFolder));

        EXPECT_EQ(Bytes(kSettingsFile),
                  c.mark + encoded(L"[Fambrelune]\r\nExecutable=" + kGreekFolder + L"\r\n[Notes]\r\nNom=Renée\r\n"));
    }
}

// Another program's change to the file while the launcher edits it is never undone: the edit starts
// over from it, and gives up, writing nothing, when the file keeps changing.
TEST_F(SettingsFileTest, KeepsAChangeAnotherProgramMadeMeanwhile)
{
    for (const int changesByOthers : {1, 3, 100}) {
        SCOPED_TRACE(changesByOthers);
        StartAfresh();
        World().files.AddFile(kSettingsFile, kAnsiSettings);
        int made = 0;
        World().whileFileHeld = [&] {
            if (made < changesByOthers) {
                ++made;
                Node& file = *World().files.Find(kSettingsFile);
                World().files.WriteInPlace(file, file.content + "[Autre" + std::to_string(made) + "]\r\nA=1\r\n");
            }
        };

        const bool written = Write(L"E:\\Appli\\");

        std::string others;
        for (int number = 1; number <= made; ++number) {
            others += "[Autre" + std::to_string(number) + "]\r\nA=1\r\n";
        }
        EXPECT_EQ(written, changesByOthers < 4);
        const std::string expected =
            written ? AnsiFile(kSettingsText + L"Executable=E:\\Appli\\\r\n") + others : kAnsiSettings + others;
        EXPECT_EQ(Bytes(kSettingsFile), expected);
        EXPECT_EQ(World().files.Find(L"E:\\")->children.size(), 1u) << Snapshot();
    }
}

// Where the drive's root takes no new file but the settings file is writable, the profile
// functions write the entry in place.
TEST_F(SettingsFileTest, WritesInPlaceWhereTheRootTakesNoNewFile)
{
    World().files.AddFile(kSettingsFile, kAnsiSettings, kHiddenArchive);
    World().files.RefuseNewFiles(L"E:\\");

    EXPECT_TRUE(Write(L"E:\\Appli\\"));

    EXPECT_EQ(platform::ReadIniString(kSettingsFile, L"Fambrelune", L"Executable", L""), L"E:\\Appli\\");
    EXPECT_EQ(platform::ReadIniString(kSettingsFile, L"Notes", L"Texte", L""), L"à garder");
    EXPECT_EQ(World().files.Find(L"E:\\")->children.size(), 1u) << Snapshot();
}

// There, a missing or read-only file stays as it is.
TEST_F(SettingsFileTest, WritesNothingWhereTheRootTakesNoNewFileAndTheFileCantBeWritten)
{
    const ArrangedCase cases[] = {
        {"missing", [] {}},
        {"read-only", [] { World().files.AddFile(kSettingsFile, kAnsiSettings, {FileAttributes::kReadOnly}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        c.arrange();
        World().files.RefuseNewFiles(L"E:\\");
        const std::string before = Snapshot();

        EXPECT_FALSE(Write(L"E:\\Appli\\"));

        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(SettingsFileTest, ConversionKeepsTheFilesAttributes)
{
    const FileAttributes attributes[] = {
        {},
        {FileAttributes::kArchive},
        kHiddenArchive,
        {FileAttributes::kHidden | FileAttributes::kSystem},
    };
    for (const FileAttributes kept : attributes) {
        SCOPED_TRACE(kept.mask);
        StartAfresh();
        World().files.AddFile(kSettingsFile, kAnsiSettings, kept);

        EXPECT_TRUE(Write(kGreekFolder));

        EXPECT_EQ(Bytes(kSettingsFile), Utf16File(kSettingsText + L"Executable=" + kGreekFolder + L"\r\n"));
        EXPECT_EQ(Attributes(kSettingsFile), kept);
    }
}

// A read-only file, a link, a file held open and a folder are left exactly as they are, whatever
// the folder needs, and nothing else appears.
TEST_F(SettingsFileTest, LeavesAloneWhatMustNotBeWritten)
{
    const ArrangedCase cases[] = {
        {"read-only", [] { World().files.AddFile(kSettingsFile, kAnsiSettings, {FileAttributes::kReadOnly}); }},
        {"read-only and hidden",
         [] {
             World().files.AddFile(kSettingsFile, kAnsiSettings, {FileAttributes::kReadOnly | kHiddenArchive.mask});
         }},
        {"a link to a file outside the drive",
         [] { World().files.AddFileLink(kSettingsFile, L"D:\\Documents\\Précieux.txt"); }},
        {"a link to a settings file on the drive",
         [] {
             World().files.AddFile(L"E:\\Réglages\\Fambrelune.ini", kAnsiSettings);
             World().files.AddFileLink(kSettingsFile, L"E:\\Réglages\\Fambrelune.ini");
         }},
        {"held open by another program",
         [] {
             World().files.AddFile(kSettingsFile, kAnsiSettings);
             World().files.Find(kSettingsFile)->locked = true;
         }},
        {"a folder", [] { World().files.AddFolder(kSettingsFile); }},
        // Missing as far as a read goes, yet no file may take the link's name.
        {"a dangling link",
         [] {
             World().files.AddFile(L"E:\\Réglages\\Fambrelune.ini", kAnsiSettings);
             World().files.AddFileLink(kSettingsFile, L"E:\\Réglages\\Fambrelune.ini");
             World().files.Delete(L"E:\\Réglages\\Fambrelune.ini");
         }},
    };
    for (const auto& c : cases) {
        for (const std::wstring& value : {std::wstring(L"E:\\Appli\\"), kGreekFolder}) {
            SCOPED_TRACE(std::string(c.name) + (value == kGreekFolder ? ", conversion needed" : ""));
            StartAfresh();
            c.arrange();
            const std::string before = Snapshot();

            EXPECT_FALSE(Write(value));

            EXPECT_EQ(Snapshot(), before);
        }
    }
}

// Whatever an earlier run or anyone else left under the copy's name is neither in the way nor
// touched: the copy takes the first free name.
TEST_F(SettingsFileTest, WritesBesideWhateverLeftoversLieThere)
{
    const ArrangedCase cases[] = {
        {"a half-written copy", [] { World().files.AddFile(kLeftover, "\xFF\xFE["); }},
        {"a read-only file", [] { World().files.AddFile(kLeftover, "\xFF\xFE[", {FileAttributes::kReadOnly}); }},
        {"a hidden file", [] { World().files.AddFile(kLeftover, "\xFF\xFE[", kHiddenArchive); }},
        {"a folder",
         [] {
             World().files.AddFolder(kLeftover);
             World().files.AddFile(kLeftover + L"\\dedans.txt", "x");
         }},
        {"a link to a file outside the drive",
         [] { World().files.AddFileLink(kLeftover, L"D:\\Documents\\Précieux.txt"); }},
        {"a link to the settings file", [] { World().files.AddFileLink(kLeftover, kSettingsFile); }},
        {"a link to a folder", [] { World().files.AddLink(kLeftover, L"D:\\Documents"); }},
        {"a file held open",
         [] {
             World().files.AddFile(kLeftover, "x");
             World().files.Find(kLeftover)->locked = true;
         }},
        {"ten leftovers",
         [] {
             World().files.AddFile(kLeftover, "\xFF\xFE[");
             for (int number = 2; number <= 10; ++number) {
                 World().files.AddFile(kLeftover + L"." + std::to_wstring(number), "\xFF\xFE[");
             }
         }},
        {"two leftovers",
         [] {
             World().files.AddFile(kLeftover, "\xFF\xFE[");
             World().files.AddFile(kLeftover + L".2", "\xFF\xFE[", {FileAttributes::kReadOnly});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        World().files.AddFile(kSettingsFile, kAnsiSettings, kHiddenArchive);
        c.arrange();
        const std::string before = Snapshot();

        EXPECT_TRUE(Write(kGreekFolder));

        const std::string converted = Utf16File(kSettingsText + L"Executable=" + kGreekFolder + L"\r\n");
        EXPECT_EQ(Bytes(kSettingsFile), converted);
        EXPECT_EQ(Attributes(kSettingsFile), kHiddenArchive);
        // Only the settings file changed: the leftovers, and what links lead to, are as they were.
        std::string expected = before;
        const std::string settingsLine = "E:\\Fambrelune.ini [" + std::to_string(kHiddenArchive.mask) + "] ";
        expected.replace(expected.find(settingsLine) + settingsLine.size(), kAnsiSettings.size(), converted);
        EXPECT_EQ(Snapshot(), expected);
    }
}

// A medium full at any byte: the entry is written whole or not at all, and then the file is as it
// was, with nothing left beside it.
TEST_F(SettingsFileTest, AFullMediumLeavesTheFileAsItWas)
{
    const WriteCase cases[] = {
        {"new file", "(missing)", kGreekFolder, Utf16File(L"[Fambrelune]\r\nExecutable=" + kGreekFolder + L"\r\n")},
        {"ANSI write", kAnsiSettings, L"E:\\Un dossier bien plus long\\",
         AnsiFile(kSettingsText + L"Executable=E:\\Un dossier bien plus long\\\r\n")},
        {"conversion", kAnsiSettings, kGreekFolder, Utf16File(kSettingsText + L"Executable=" + kGreekFolder + L"\r\n")},
        {"bare line ends", AnsiFile(Lines(L"\n") + L"Executable=E:\\A\\"), L"E:\\Ab\\",
         AnsiFile(Lines(L"\n") + L"Executable=E:\\Ab\\")},
    };
    for (const auto& c : cases) {
        bool everWritten = false;
        for (std::size_t space = 0; space <= 2 * c.after.size() + 64; ++space) {
            SCOPED_TRACE(std::string(c.name) + ", bytes free: " + std::to_string(space));
            StartAfresh();
            if (c.before != "(missing)") {
                World().files.AddFile(kSettingsFile, c.before, kHiddenArchive);
            }
            World().files.spaceLeft = space;
            const std::string before = Snapshot();

            const bool written = Write(c.value);

            everWritten = everWritten || written;
            if (written) {
                EXPECT_EQ(Bytes(kSettingsFile), c.after);
                EXPECT_EQ(World().files.Find(L"E:\\")->children.size(), 1u) << Snapshot();
            } else {
                EXPECT_EQ(Snapshot(), before);
            }
        }
        EXPECT_TRUE(everWritten) << c.name;
    }
}

// Killed before any of its changes, a run leaves the settings file with its old content or its
// new, never anything between, and nothing beside it: the copy goes with the program; the next run
// completes the job.
TEST_F(SettingsFileTest, AKilledRunLosesNothing)
{
    const WriteCase cases[] = {
        {"new file", "(missing)", kGreekFolder, Utf16File(L"[Fambrelune]\r\nExecutable=" + kGreekFolder + L"\r\n")},
        {"new file, ANSI", "(missing)", L"E:\\Appli\\", AnsiFile(L"[Fambrelune]\r\nExecutable=E:\\Appli\\\r\n")},
        {"ANSI write", kAnsiSettings, L"E:\\Appli\\", AnsiFile(kSettingsText + L"Executable=E:\\Appli\\\r\n")},
        {"conversion", kAnsiSettings, kGreekFolder, Utf16File(kSettingsText + L"Executable=" + kGreekFolder + L"\r\n")},
    };
    for (const auto& c : cases) {
        bool killed = true;
        for (std::size_t changes = 0; killed; ++changes) {
            SCOPED_TRACE(std::string(c.name) + ", killed after change " + std::to_string(changes));
            StartAfresh();
            if (c.before != "(missing)") {
                World().files.AddFile(kSettingsFile, c.before, kHiddenArchive);
            }
            World().files.changesBeforeKill = changes;

            killed = false;
            try {
                Write(c.value);
            } catch (const platform::fake::Killed&) {
                killed = true;
            }

            const std::string now = Bytes(kSettingsFile);
            EXPECT_TRUE(now == c.before || now == c.after) << now;
            if (c.before != "(missing)") {
                EXPECT_EQ(Attributes(kSettingsFile), kHiddenArchive);
            }
            for (const auto& child : World().files.Find(L"E:\\")->children) {
                EXPECT_EQ(child->name, L"Fambrelune.ini") << Snapshot();
            }

            World().files.changesBeforeKill.reset();
            EXPECT_TRUE(Write(c.value));
            EXPECT_EQ(Bytes(kSettingsFile), c.after);
        }
    }
}

}  // namespace
}  // namespace launcher
