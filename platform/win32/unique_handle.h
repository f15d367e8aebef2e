#pragma once

#include <utility>

#include "platform/win32/windows.h"

namespace platform::win32 {

// Owns one handle of a kind that reports "no handle" as INVALID_HANDLE_VALUE, and closes it with
// `Close` when it goes.
template <void (*Close)(HANDLE)>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle()
    {
        if (IsValid()) {
            Close(handle_);
        }
    }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        UniqueHandle doomed(std::move(*this));
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

inline void CloseFileHandle(HANDLE handle)
{
    CloseHandle(handle);
}

inline void CloseFindHandle(HANDLE handle)
{
    FindClose(handle);
}

using UniqueFile = UniqueHandle<CloseFileHandle>;
using UniqueFind = UniqueHandle<CloseFindHandle>;

}  // namespace platform::win32
