#pragma once

#include <string>

namespace platform {

// The one way either program reports a failure: an object carrying the text the user is shown.
class Exception {
public:
    explicit Exception(std::wstring message) : message_(std::move(message)) {}
    virtual ~Exception() = default;

    const std::wstring& Message() const { return message_; }

private:
    std::wstring message_;
};

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The framework's error for memory that ran out.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception(L"Mémoire insuffisante") {}
};

// Fills the "%s" of a message pattern, as the framework's messages are written.
std::wstring FillIn(const std::wstring& pattern, const std::wstring& value);

}  // namespace platform
