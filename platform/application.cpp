/*
 * Takes a title from the path of the running program and shows errors under it. Initialize has to
 * come before the first error, as the title is empty until then.
 */
#include "platform/application.h"

#include "platform/error_box.h"
#include "platform/exception.h"
#include "platform/program.h"

namespace platform {

namespace {

std::wstring FileNameWithoutExtension(const std::wstring& path)
{
    const auto nameStart = path.find_last_of(L"\\/:");
    std::wstring name = nameStart == std::wstring::npos ? path : path.substr(nameStart + 1);
    const auto dot = name.rfind(L'.');
    // Just the last dot counts: C:\A\b.c.exe gives b.c.
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

}  // namespace

void TApplication::Initialize()
{
    title_ = FileNameWithoutExtension(OwnProgramPath());
}

void TApplication::ShowException(const Exception& error) const
{
    ShowErrorBox(title_, WithFullStop(error.Message()));
}

void TApplication::ShowException() const
{
    ShowErrorBox(title_, L"");
}

std::wstring WithFullStop(const std::wstring& message)
{
    // Compared by code unit: "Failed" gains a stop, "Failed!" doesn't, as "!" comes before it.
    if (!message.empty() && message.back() > L'.') {
        return message + L'.';
    }
    return message;
}

}  // namespace platform
