#pragma once

#include <string>

#include "platform/win32/unique_handle.h"

namespace platform::win32 {

// Opens the listing of a pattern and fetches its first entry the fastest way the system offers: no
// short names looked up, entries fetched in large batches, in the plain call's order; the plain call
// where the system refuses that way. The listing goes on with FindNextFileW; when it can't start,
// GetLastError() tells why.
UniqueFind FindFirstEntry(const std::wstring& pattern, WIN32_FIND_DATAW& found);

}  // namespace platform::win32
