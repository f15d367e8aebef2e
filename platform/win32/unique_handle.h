#pragma once

#include <utility>

#include "platform/win32/windows.h"

namespace platform::win32 {

// Owns one handle of the kind `Traits` describes, with its "no handle" value and its close call,
// and closes it when it goes.
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Traits::None())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        UniqueHandle doomed(std::move(*this));
        handle_ = std::exchange(other.handle_, Traits::None());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle Get() const { return handle_; }
    bool IsValid() const { return handle_ != Traits::None(); }
    // For a call that opens into an out-parameter: closes what is held, then hands over the place
    // the new handle goes, so that it lands straight in its owner.
    Handle* Put()
    {
        Reset();
        return &handle_;
    }

private:
    void Reset()
    {
        if (IsValid()) {
            Traits::Close(std::exchange(handle_, Traits::None()));
        }
    }

    Handle handle_ = Traits::None();
};

// A kernel object other than a file: a process, a thread, an access token. "No handle" is null.
struct ObjectTraits {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

// The file calls report "no handle" as INVALID_HANDLE_VALUE instead.
struct FileTraits : ObjectTraits {
    static Handle None() { return INVALID_HANDLE_VALUE; }
};

struct FindTraits : FileTraits {
    static void Close(Handle handle) { FindClose(handle); }
};

struct KeyTraits {
    using Handle = HKEY;
    static Handle None() { return nullptr; }
    static void Close(Handle key) { RegCloseKey(key); }
};

using UniqueFile = UniqueHandle<FileTraits>;
using UniqueFind = UniqueHandle<FindTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;

}  // namespace platform::win32
