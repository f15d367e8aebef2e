#include "tests/windows/program_run.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/windows/files.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"

namespace windows_tests {

namespace {

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring WindowText(HWND window)
{
    // One element more for the terminator, so an empty text still gives a valid buffer; the zeroed
    // vector also reads as empty if the call fails.
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

struct BoxSearch {
    DWORD processId;
    std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM search)
{
    auto& boxSearch = *reinterpret_cast<BoxSearch*>(search);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == boxSearch.processId && IsWindowVisible(window) && ClassName(window) == L"#32770") {
        boxSearch.boxes.push_back(window);
    }
    return TRUE;
}

std::vector<HWND> VisibleBoxesOf(DWORD processId)
{
    BoxSearch search{processId, {}};
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    return search.boxes;
}

// Reads everything before asking the box to close, since its controls go with it.
ErrorBoxSeen ReadAndClose(HWND box)
{
    // The box's text is the static control with the id 0xFFFF.
    const HWND text = GetDlgItem(box, 0xFFFF);
    ErrorBoxSeen seen{WindowText(box), text != nullptr ? WindowText(text) : L"(no text)"};
    const HWND ok = GetDlgItem(box, IDOK);
    EXPECT_NE(ok, nullptr) << "the box has no OK button";
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "the box has a Cancel button";
    EXPECT_EQ(WindowText(ok), L"OK");
    // Posted, not sent: the call returns at once, so the box may still be visible on the caller's
    // next pass.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    return seen;
}

// Under load Wine now and then fails to create a process (error 1359 among others) that starts
// fine a moment later; nothing ran, so trying again changes nothing the test looks at.
bool StartProcess(const std::wstring& program, const std::wstring& currentFolder, PROCESS_INFORMATION& started)
{
    constexpr int kAttempts = 3;
    DWORD error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &started)) {
            return true;
        }
        error = GetLastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ADD_FAILURE() << "can't start " << Utf8(program) << ": error " << error << ", " << kAttempts << " times";
    return false;
}

}  // namespace

ProgramRun RunProgram(const std::wstring& program, const std::wstring& currentFolder)
{
    ProgramRun run;
    PROCESS_INFORMATION started{};
    if (!StartProcess(program, currentFolder, started)) {
        return run;
    }
    const UniqueObject process(started.hProcess), thread(started.hThread);
    std::vector<HWND> closed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WaitForSingleObject(process.Get(), 50) == WAIT_TIMEOUT) {
        for (const HWND box : VisibleBoxesOf(started.dwProcessId)) {
            if (std::find(closed.begin(), closed.end(), box) == closed.end()) {
                run.errorBoxes.push_back(ReadAndClose(box));
                closed.push_back(box);
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            TerminateProcess(process.Get(), 255);
            run.timedOut = true;
        }
    }
    GetExitCodeProcess(process.Get(), &run.exitCode);
    return run;
}

void ExpectNoErrorBox(const ProgramRun& run)
{
    for (const ErrorBoxSeen& box : run.errorBoxes) {
        ADD_FAILURE() << "error box: " << Utf8(box.text);
    }
}

StartRecord::StartRecord() : file_(NewWorkFolder(L"starts") + L"\\starts.txt")
{
    SetEnvironmentVariableW(L"FAMBRELUNE_START_RECORD", file_.c_str());
}

StartRecord::~StartRecord()
{
    SetEnvironmentVariableW(L"FAMBRELUNE_START_RECORD", nullptr);
}

std::vector<Start> StartRecord::Starts(std::size_t expected) const
{
    // A start the launcher asked for may still be on its way; an unexpected one gets a moment too.
    const auto patience = expected == 0 ? std::chrono::milliseconds(1500) : std::chrono::milliseconds(15000);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<Start> starts;
    do {
        starts.clear();
        const std::wstring text = FromUtf8(ReadBytes(file_));
        std::size_t lineStart = 0;
        // Text after the last line feed is ignored, so a line still being written isn't taken for
        // a start.
        for (auto lineEnd = text.find(L'\n'); lineEnd != std::wstring::npos;
             lineStart = lineEnd + 1, lineEnd = text.find(L'\n', lineStart)) {
            const std::wstring line = text.substr(lineStart, lineEnd - lineStart);
            const auto bar = line.find(L'|');
            starts.push_back({line.substr(0, bar), line.substr(bar + 1)});
        }
        if (expected > 0 && starts.size() >= expected) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return starts;
}

}  // namespace windows_tests
