#pragma once

// The world the fakes share, for the unit tests: the file system, the current user's registry, the
// environment, and records of what the programs asked, started and showed. Tests reset it and set
// it up through TheWorld().

#include <cstddef>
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
    std::vector<std::wstring> fileTests;      // every path FileExists was asked about
    std::vector<std::wstring> foldersListed;  // every folder a listing was asked for
    std::vector<std::wstring> foldersOpened;  // every folder opened for its identity
    std::function<void(const std::wstring& folder)> beforeListing;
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

}  // namespace platform::fake
