#pragma once

#include "platform/win32/windows.h"

namespace platform::win32 {

// Marks an open file to go when its last handle closes, or takes the mark back; false when the
// system refuses, as Wine does for a file it sees as read-only.
inline bool SetDeletedOnClose(HANDLE file, bool deleted)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace platform::win32
