#pragma once

// Single files taken whole: held while read, written beside and renamed into place, copied and
// deleted, never through a link, for callers that must keep a file intact whatever happens on the
// way.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/paths.h"

namespace platform {

// A file opened as itself, not through a link, to be replaced: its bytes and attributes as read.
// While it is held no other program can write it, where the system lets a reader deny that: not
// when another program already had it open for writing.
class HeldFile {
public:
    // None when the file can't be opened as itself or read whole (a link, held open by another
    // program, too large to hold in memory).
    static std::optional<HeldFile> Hold(const std::wstring& path);
    ~HeldFile();
    HeldFile(HeldFile&&) noexcept;
    HeldFile& operator=(HeldFile&&) noexcept;

    const std::string& Bytes() const;
    FileAttributes Attributes() const;
    // Lets go of the file, which no rename may replace while held (Wine), and says whether its name
    // still holds it as read: the same file, size, time of its last change and bytes.
    [[nodiscard]] bool ReleaseUnchanged();

private:
    struct State;
    explicit HeldFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A new file beside `path`, under the first of path + ".new", ".new.2", ... that nothing holds, a
// link or dangling link included. It goes unless committed: it is marked to go on close from the
// start, so that a program stopped from outside leaves nothing. A commit is one rename, so that the
// name holds the old file or this one at every instant.
class FileBeside {
public:
    enum class Creation { kCreated, kRefused, kFailed };  // kRefused: the folder takes no new file

    explicit FileBeside(const std::wstring& path);
    ~FileBeside();
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    Creation Created() const;
    const std::wstring& Name() const;
    // Appends the bytes; false when they aren't all written (a full medium).
    [[nodiscard]] bool Write(const std::string& bytes);
    // Runs `read`, which reads the file by its name, and gives its answer. Windows opens no file
    // marked to go: there the mark is lifted while `read` runs, the file then kept by a kill.
    [[nodiscard]] bool ReadByName(const std::function<bool()>& read);
    // Gives the file `attributes` (none for the system's default), puts it on the medium, and renames
    // it to `path`, replacing what is there. False when it can't: the file then goes.
    [[nodiscard]] bool CommitReplacing(FileAttributes attributes);
    // The same, but only while nothing at all holds `path`, a dangling link included.
    [[nodiscard]] bool CommitToFreeName(FileAttributes attributes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Copies a file with its named streams (among them the mark of a document that came from the
// internet), its attributes and the time of its last change, failing rather than replacing one
// already at `to`; creates no folder. A copy that fails, even part-way, leaves nothing of its
// own at `to`: a file there afterwards is the whole copy or one this copy didn't make. The outcome
// is deliberately not reported: callers look at the files afterwards.
void CopyFileNoReplace(const std::wstring& from, const std::wstring& to);

// Deletes a file; never a folder, a link, or what a link leads to (false then, and on failure).
bool DeleteFileNotThroughLink(const std::wstring& path);

}  // namespace platform
