#pragma once

#include <string>

namespace platform {

class Exception;

// Stand-in for the framework's application object of a program with no main window.
class TApplication {
public:
    // The framework's start: the title is the program file's name without its extension.
    void Initialize();
    // With no main window there is no message loop to run, so the run returns at once.
    void Run() {}

    // Shows an error in the framework's error box: stop icon, one OK button, the title as caption.
    void ShowException(const Exception& error) const;
    // An error of a kind that carries no message is shown with empty text.
    void ShowException() const;

    const std::wstring& Title() const { return title_; }

private:
    std::wstring title_;
};

// The text the framework shows for an error message: a full stop is appended when the message
// isn't empty and its last character comes after the full stop.
std::wstring WithFullStop(const std::wstring& message);

}  // namespace platform
