#pragma once

// Owners of the handles the test programs hold, so that no path through a failed assertion leaks
// one: each kind's traits give its "no handle" value and the call that closes it.

#include <utility>

#include "platform/win32/windows.h"

namespace windows_tests {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle()
    {
        if (IsValid()) {
            Traits::Close(handle_);
        }
    }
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

private:
    Handle handle_ = Traits::None();
};

// What CreateFileW opens: a file, a folder or a device.
struct FileTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

// A process, a thread or an access token, which report "no handle" as null.
struct ObjectTraits {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

struct KeyTraits {
    using Handle = HKEY;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { RegCloseKey(handle); }
};

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { FreeLibrary(handle); }
};

using UniqueFile = UniqueHandle<FileTraits>;
using UniqueObject = UniqueHandle<ObjectTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;

}  // namespace windows_tests
