#include "platform/win32/delete_on_close.h"

#include "platform/whole_files.h"

namespace platform::win32 {

namespace {

// No file goes on close while it is read-only. Wine shows a file as read-only when its Unix mode
// lacks write rights, as a folder's default ACL or a medium's file mask make every new file.
bool ClearReadOnly(HANDLE file, DWORD attributes)
{
    FILE_BASIC_INFO basic{};  // times of zero stay as they are
    const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    basic.FileAttributes = writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

NewFile::NewFile(const std::wstring& path, DWORD attributes)
    : path_(path),
      attributes_(attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL),
      file_(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, attributes_, nullptr))
{
    if (!file_.IsValid()) {
        const DWORD error = GetLastError();
        nameTaken_ = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return;
    }
    markedToGo_ = SetDeletedOnClose(file_.Get(), true) ||
                  (ClearReadOnly(file_.Get(), attributes_) && SetDeletedOnClose(file_.Get(), true));
}

NewFile::~NewFile()
{
    if (!file_.IsValid() || kept_ || markedToGo_ || SetDeletedOnClose(file_.Get(), true) ||
        (ClearReadOnly(file_.Get(), attributes_) && SetDeletedOnClose(file_.Get(), true))) {
        return;
    }
    // Still refused: closed first, then removed by name.
    file_ = UniqueFile();
    DeleteFileNotThroughLink(path_);
}

bool NewFile::Unmark()
{
    markedToGo_ = markedToGo_ && !SetDeletedOnClose(file_.Get(), false);
    return !markedToGo_;
}

}  // namespace platform::win32
