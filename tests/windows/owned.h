#pragma once

// Owners of the handles the test programs hold, so that no path through a failed assertion leaks
// one: the programs' own owners, and those of the kinds only the tests hold.

#include "platform/win32/unique_handle.h"

namespace windows_tests {

using platform::win32::UniqueFile;
using platform::win32::UniqueHandle;
using platform::win32::UniqueKey;

// A process, a thread or an access token, which report "no handle" as null.
struct ObjectTraits {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { FreeLibrary(handle); }
};

using UniqueObject = UniqueHandle<ObjectTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;

}  // namespace windows_tests
