#pragma once

// The world the fakes share, for the unit tests: the file system, the current user's registry, the
// environment, and records of what the programs asked, started and showed. Tests reset it and set
// it up through TheWorld().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_registry.h"
#include "platform/ini_text.h"

namespace platform::fake {

struct ShellStart {
    std::wstring file;
    std::wstring folder;
    std::uint32_t errorMode = 0;  // the process's, which the started program inherits
};

struct ErrorBox {
    std::wstring caption;
    std::wstring text;
};

struct World {
    FileSystem files;
    std::vector<std::wstring> iniFlushes;  // the file each flush named
    Registry registry;
    std::wstring ownProgramPath = L"E:\\Outils\\Demarreur.exe";
    // The process's error mode, as the system keeps it; Wine never shows the boxes it governs.
    std::uint32_t errorMode = 0;
    // File tests and listings made while a failing drive would raise the system's own box.
    std::size_t looksWithSystemErrorBoxes = 0;
    std::vector<std::wstring> fileTests;      // every path FileExists was asked about
    std::vector<std::wstring> foldersListed;  // every folder a listing was asked for
    std::vector<std::wstring> foldersOpened;  // every folder opened for its identity
    std::function<void(const std::wstring& folder)> beforeListing;
    // Windows' refusals of the listing calls it lacks, as error codes (0: the call is taken): the
    // plain listing's fast form before Windows 7, the listing with 128-bit ids before Windows 8 and
    // on FAT, and the one with 64-bit ids where a file system has none. Wine takes all but the
    // 128-bit one.
    std::uint32_t fastListingRefusal = 0;
    std::uint32_t longIdListingRefusal = 0;
    std::uint32_t idListingRefusal = 0;
    // The environment the shell expands %NAME% from, by name as the system keeps it.
    std::map<std::wstring, std::wstring> environment;
    // Another program at work while the launcher holds the settings file, right before the launcher
    // compares the file with what it read.
    std::function<void()> whileFileHeld;
    // Windows' profile functions honour only the UTF-16 mark; Wine's honour every mark.
    IniMarks profileMarks = IniMarks::kUtf16Only;
    std::vector<ShellStart> shellStarts;
    std::vector<ErrorBox> errorBoxes;
};

// The world the fake platform runs on; a fresh one for each test.
World& TheWorld();
void ResetWorld();

// Counts a file test or listing made while the process's error mode lets the system show its own
// box for a failing drive.
void NoteLook();

}  // namespace platform::fake
