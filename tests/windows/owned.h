#pragma once

// Owners of the handles and memory the test programs hold, so that no path through a failed
// assertion leaks one: the programs' own owners, and those of the kinds only the tests hold.

#include "platform/win32/unique_handle.h"

namespace windows_tests {

using platform::win32::UniqueFile;
using platform::win32::UniqueFind;
using platform::win32::UniqueHandle;
using platform::win32::UniqueKey;

using UniqueObject = UniqueHandle<platform::win32::ObjectTraits>;

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { FreeLibrary(handle); }
};

// Text the system allocated with LocalAlloc for the caller to free.
struct LocalTextTraits {
    using Handle = wchar_t*;
    static Handle None() { return nullptr; }
    static void Close(Handle text) { LocalFree(text); }
};

// Text Wine allocated on the process heap for the caller to free.
struct HeapTextTraits {
    using Handle = char*;
    static Handle None() { return nullptr; }
    static void Close(Handle text) { HeapFree(GetProcessHeap(), 0, text); }
};

using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueLocalText = UniqueHandle<LocalTextTraits>;
using UniqueHeapText = UniqueHandle<HeapTextTraits>;

}  // namespace windows_tests
