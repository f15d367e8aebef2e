#include "launcher/run_launcher.h"

#include <new>
#include <string>

#include "launcher/find_program_folder.h"
#include "launcher/settings_file.h"
#include "platform/error_box.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/program.h"
#include "platform/shell.h"

namespace launcher {

namespace {

const std::wstring kSettingsFileName = L"Fambrelune.ini";
const std::wstring kSection = L"Fambrelune";
const std::wstring kKey = L"Executable";
const std::wstring kDefaultFolderName = L"Fambrélune\\";
const std::wstring kProgramFile = L"Fambrelune.exe";
const std::wstring kNotInstalled = L"Fambrélune n'est pas installé ...";
const std::wstring kCantStart = L"Impossible de lancer Fambrélune sur votre support ";
const std::wstring kCantStartEnd = L" !\n";

// The first three characters of the launcher's own path, taken as they are: E:\ for E:\Outils\.
std::wstring DriveRoot()
{
    return platform::OwnProgramPath().substr(0, 3);
}

std::wstring WithTrailingBackslash(std::wstring folder)
{
    if (folder.empty() || folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder;
}

void Remember(platform::TIniFile& settings, const std::wstring& programFolder)
{
    // On a read-only medium the program still starts; it just isn't remembered.
    WriteSettingsEntry(settings, kSection, kKey, programFolder);
}

void StartProgram(platform::TIniFile& settings)
{
    std::wstring programFolder = settings.ReadString(kSection, kKey, DriveRoot() + kDefaultFolderName);
    programFolder = WithTrailingBackslash(programFolder);
    if (!platform::FileExists(programFolder + kProgramFile)) {
        programFolder = FindProgramFolder(DriveRoot());
    }
    // A search that found nothing leaves no folder: the bare name would be looked for in the current
    // folder, which whoever started the launcher chose, not the drive.
    if (programFolder.empty() || !platform::FileExists(programFolder + kProgramFile)) {
        throw platform::Exception(kNotInstalled);
    }
    platform::SetCurrentFolder(programFolder);
    platform::OpenWithShell(programFolder + kProgramFile, programFolder);
    Remember(settings, programFolder);
}

void ReportFailure(const std::wstring& message)
{
    platform::ShowErrorDialog(kCantStart + DriveRoot() + kCantStartEnd + message);
}

}  // namespace

int RunLauncher()
{
    platform::TIniFile settings(DriveRoot() + kSettingsFileName);
    try {
        StartProgram(settings);
    } catch (const platform::Exception& error) {
        ReportFailure(error.Message());
    } catch (const std::bad_alloc&) {
        ReportFailure(platform::EOutOfMemory().Message());
    }
    return 0;
}

}  // namespace launcher
