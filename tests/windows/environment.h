#pragma once

#include <string>

#include "platform/win32/windows.h"

namespace windows_tests {

// The variable's value; empty when it isn't set.
inline std::wstring Environment(const wchar_t* name)
{
    std::wstring value(32767, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

}  // namespace windows_tests
