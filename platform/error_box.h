#pragma once

#include <string>

namespace platform {

// A modal box with the error icon and a single OK button, owned by no window; returns when closed.
void ShowErrorBox(const std::wstring& caption, const std::wstring& text);

// The framework's message dialog of the error type with a single OK button and no help context.
void ShowErrorDialog(const std::wstring& text);

}  // namespace platform
