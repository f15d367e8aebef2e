#include "platform/program.h"

#include <vector>

#include "platform/win32/windows.h"

namespace platform {

std::wstring OwnProgramPath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A path that fills the whole buffer may have been cut short.
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

static_assert(NoSystemErrorBoxes::kFailCriticalErrors == SEM_FAILCRITICALERRORS);

NoSystemErrorBoxes::NoSystemErrorBoxes() : previousMode_(GetErrorMode())
{
    SetErrorMode(previousMode_ | SEM_FAILCRITICALERRORS);
}

NoSystemErrorBoxes::~NoSystemErrorBoxes()
{
    SetErrorMode(previousMode_);
}

}  // namespace platform
