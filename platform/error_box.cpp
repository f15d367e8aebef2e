/*
 * Passes a message on to ShowErrorBox under one fixed caption.
 */
#include "platform/error_box.h"

namespace platform {

void ShowErrorDialog(const std::wstring& text)
{
    ShowErrorBox(L"Erreur", text);
}

}  // namespace platform
