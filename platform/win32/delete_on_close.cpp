#include "platform/win32/delete_on_close.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/paths.h"
#include "platform/whole_files.h"
#include "platform/win32/path_handles.h"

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

bool SameFile(const BY_HANDLE_FILE_INFORMATION& left, const BY_HANDLE_FILE_INFORMATION& right)
{
    return left.dwVolumeSerialNumber == right.dwVolumeSerialNumber && left.nFileIndexHigh == right.nFileIndexHigh &&
           left.nFileIndexLow == right.nFileIndexLow;
}

}  // namespace

NewFile::NewFile(const std::wstring& path, DWORD attributes)
    : path_(path),
      attributes_(attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL),
      file_(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                        attributes_, nullptr))
{
    if (!file_.IsValid()) {
        const DWORD error = GetLastError();
        // Windows also refuses a name a folder or a file about to go holds.
        const std::optional<PathEntry> entry = LookAt(path);
        nameTaken_ = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || (entry && !entry->missing);
        refused_ = !nameTaken_ && error == ERROR_ACCESS_DENIED;
        return;
    }
    created_ = true;
    GetFileInformationByHandle(file_.Get(), &identity_);
    markedToGo_ = Mark();
}

NewFile::~NewFile()
{
    if (!created_ || kept_ || markedToGo_ || (file_.IsValid() && Mark())) {
        return;
    }
    // Still refused, or a read by name stopped: closed first, then removed by name.
    file_ = UniqueFile();
    DeleteFileNotThroughLink(path_);
}

bool NewFile::Mark()
{
    return SetDeletedOnClose(file_.Get(), true) ||
           (ClearReadOnly(file_.Get(), attributes_) && SetDeletedOnClose(file_.Get(), true));
}

bool NewFile::Unmark()
{
    markedToGo_ = markedToGo_ && !SetDeletedOnClose(file_.Get(), false);
    return !markedToGo_;
}

// Asked sharing everything: what Windows refuses then is the mark itself, which only Windows heeds.
bool NewFile::OpensByName() const
{
    return UniqueFile(CreateFileW(path_.c_str(), GENERIC_READ, kAnySharing, nullptr, OPEN_EXISTING, 0, nullptr))
        .IsValid();
}

bool NewFile::Reopen()
{
    file_ = UniqueFile(CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, kAnySharing, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    return file_.IsValid() && GetFileInformationByHandle(file_.Get(), &information) && SameFile(information, identity_);
}

bool NewFile::ReadByName(const std::function<bool()>& read)
{
    if (OpensByName()) {
        return read();
    }
    const bool wasMarked = markedToGo_;
    if (!Unmark()) {
        return false;
    }
    file_ = UniqueFile();
    const bool answer = read();
    if (!Reopen()) {
        // Someone else's file under the name is not ours to remove.
        file_ = UniqueFile();
        kept_ = true;
        return false;
    }
    markedToGo_ = wasMarked && Mark();
    return answer;
}

bool NewFile::RenameTo(const std::wstring& to, bool replace)
{
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::copy(to.begin(), to.end(), rename->FileName);
    // Through the file's own handle nothing happens between lifting the mark and the rename, not
    // even an open of the file by name.
    if (!Unmark()) {
        return false;
    }
    if (SetFileInformationByHandle(file_.Get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        kept_ = true;
        FlushFileBuffers(file_.Get());
        return true;
    }
    markedToGo_ = Mark();
    return false;
}

}  // namespace platform::win32
