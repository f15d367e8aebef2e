#pragma once

#include <functional>
#include <string>

#include "platform/win32/unique_handle.h"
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

// A file this program creates, gone when its owner goes unless kept or renamed: the settings
// file's copy and the document copy. It is marked to go on close from the start, so that a program
// stopped from outside leaves nothing either. Where the system refuses the mark (Wine, for a file
// that a folder's default ACL or a medium's file mask makes read-only), the read-only attribute is
// cleared and the file marked again; failing that it goes on unmarked, and is removed on the way out.
class NewFile {
public:
    // Never touches anything already at `path`, a dangling link included (CREATE_NEW).
    NewFile(const std::wstring& path, DWORD attributes);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool IsValid() const { return file_.IsValid(); }
    // Not created because something already holds the name.
    bool NameTaken() const { return nameTaken_; }
    // Not created because the folder takes no new file.
    bool Refused() const { return refused_; }
    HANDLE Get() const { return file_.Get(); }
    // Lifts the mark, which stays when that fails; the file still goes unless kept.
    bool Unmark();
    void Keep() { kept_ = true; }
    // Runs `read`, which opens the file by name, and gives its answer. Where the system opens no file
    // marked to go, or held for deletion (Windows), the mark is lifted and the handle closed while
    // `read` runs, and the file opened and marked again after; Wine lets it be read as it is.
    bool ReadByName(const std::function<bool()>& read);
    // Renames the file in one step through its own handle, its mark lifted at the last moment and
    // set again should the rename fail; replacing what holds `to`, or only when nothing does.
    bool RenameTo(const std::wstring& to, bool replace);

private:
    bool Mark();
    bool OpensByName() const;
    bool Reopen();

    std::wstring path_;
    DWORD attributes_;
    UniqueFile file_;
    BY_HANDLE_FILE_INFORMATION identity_{};
    bool nameTaken_ = false;
    bool refused_ = false;
    bool created_ = false;
    bool markedToGo_ = false;
    bool kept_ = false;
};

}  // namespace platform::win32
