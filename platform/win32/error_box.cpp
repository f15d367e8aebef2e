#include "platform/error_box.h"

#include "platform/win32/windows.h"

namespace platform {

void ShowErrorBox(const std::wstring& caption, const std::wstring& text)
{
    // The programs have no window of their own, so the box must come to the front by itself.
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace platform
