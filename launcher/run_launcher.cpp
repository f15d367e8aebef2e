#include "launcher/run_launcher.h"

#include <new>
#include <optional>
#include <string>

#include "launcher/drive_root.h"
#include "launcher/find_program_folder.h"
#include "launcher/program_file.h"
#include "launcher/settings_file.h"
#include "platform/error_box.h"
#include "platform/exception.h"
#include "platform/ini_file.h"
#include "platform/path_forms.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/shell.h"

namespace launcher {

namespace {

const std::wstring kSettingsFileName = L"Fambrelune.ini";
const std::wstring kSection = L"Fambrelune";
const std::wstring kKey = L"Executable";
const std::wstring kDefaultFolderName = L"Fambrélune\\";
const std::wstring kNotInstalled = L"Fambrélune n'est pas installé ...";
const std::wstring kCantStart = L"Impossible de lancer Fambrélune sur votre support ";
const std::wstring kCantStartEnd = L" !\n";

bool HoldsStartableProgram(const std::wstring& folder)
{
    return CheckProgram(folder) == ProgramCheck::Startable;
}

// The remembered folder, or the default one, on the launcher's own drive: the settings file only
// remembers where the drive's copy was, whatever letter the drive had then. It is taken, and so
// written back, with the system's own separators.
std::wstring RememberedFolder(platform::TIniFile& settings, const std::wstring& driveRoot)
{
    const std::wstring remembered = settings.ReadString(kSection, kKey, driveRoot + kDefaultFolderName);
    return platform::WithTrailingBackslash(OnDrive(platform::WithWindowsSeparators(remembered), driveRoot));
}

std::wstring ProgramFolder(platform::TIniFile& settings, const std::wstring& driveRoot)
{
    // The search meets every drive and link of the medium: one that fails is passed by, not asked
    // about in a box of the system's own.
    const platform::NoSystemErrorBoxes noSystemBoxes;
    std::wstring folder = RememberedFolder(settings, driveRoot);
    if (!HoldsStartableProgram(folder)) {
        folder = FindProgramFolder(driveRoot);
    }
    // A search that found nothing leaves no folder: the bare name would be looked for in the current
    // folder, which whoever started the launcher chose, not the drive.
    if (folder.empty() || !HoldsStartableProgram(folder)) {
        throw platform::Exception(kNotInstalled);
    }
    return folder;
}

void Start(const std::wstring& programFolder)
{
    platform::SetCurrentFolder(programFolder);
    platform::OpenWithShell(programFolder + kProgramFile, programFolder);
}

// The program has started: a failed write-back, memory running out included, only means the
// folder isn't remembered, as on a read-only medium.
void Remember(platform::TIniFile& settings, const std::wstring& programFolder)
{
    const platform::NoSystemErrorBoxes noSystemBoxes;
    try {
        WriteSettingsEntry(settings, kSection, kKey, programFolder);
    } catch (const std::bad_alloc&) {
    }
}

void ReportFailure(const std::wstring& driveRoot, const std::wstring& message)
{
    platform::ShowErrorDialog(kCantStart + driveRoot + kCantStartEnd + message);
}

}  // namespace

int RunLauncher()
{
    const std::wstring ownPath = platform::OwnProgramPath();
    const std::optional<std::wstring> ownRoot = DriveRoot(ownPath);
    if (!ownRoot) {
        // Every path built on a root guessed from an unknown form would land wherever the current
        // folder is: nothing is searched, started or written.
        ReportFailure(ownPath.substr(0, 3), kNotInstalled);
        return 0;
    }
    const std::wstring& driveRoot = *ownRoot;
    platform::TIniFile settings(driveRoot + kSettingsFileName);
    try {
        const std::wstring programFolder = ProgramFolder(settings, driveRoot);
        Start(programFolder);
        Remember(settings, programFolder);
    } catch (const platform::Exception& error) {
        ReportFailure(driveRoot, error.Message());
    } catch (const std::bad_alloc&) {
        ReportFailure(driveRoot, platform::EOutOfMemory().Message());
    }
    return 0;
}

}  // namespace launcher
