#include "platform/whole_files.h"

#include <new>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "platform/win32/delete_on_close.h"
#include "platform/win32/path_handles.h"

namespace platform {

namespace {

// Each leftover of a crash holds one name; only planted files could take them all.
constexpr unsigned kMostNamesBeside = 1000;

// A copy's source, or one of its named streams, read from start to end whoever else holds it.
win32::UniqueFile OpenToCopy(const std::wstring& path)
{
    return win32::UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, win32::kAnySharing, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool CopyContent(HANDLE from, HANDLE to)
{
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        DWORD written = 0;
        if (!WriteFile(to, chunk.data(), read, &written, nullptr) || written != read) {
            return false;
        }
    }
}

// The names of a file's named streams (":Zone.Identifier:$DATA", the mark of a document that came
// from the internet), the unnamed one left out. None where they can't be listed: a file system
// that keeps none, or Wine, which keeps none either.
std::vector<std::wstring> NamedStreams(HANDLE file)
{
    std::vector<ULONGLONG> information(512);  // FILE_STREAM_INFO entries, aligned as they need
    while (!GetFileInformationByHandleEx(file, FileStreamInfo, information.data(),
                                         static_cast<DWORD>(information.size() * sizeof(ULONGLONG)))) {
        if (GetLastError() != ERROR_MORE_DATA || information.size() >= (1u << 20)) {
            return {};
        }
        information.resize(information.size() * 4);
    }
    std::vector<std::wstring> names;
    const auto* at = reinterpret_cast<const std::byte*>(information.data());
    for (;;) {
        const auto& entry = *reinterpret_cast<const FILE_STREAM_INFO*>(at);
        const std::wstring name(entry.StreamName, entry.StreamNameLength / sizeof(wchar_t));
        if (name != L"::$DATA") {
            names.push_back(name);
        }
        if (entry.NextEntryOffset == 0) {
            return names;
        }
        at += entry.NextEntryOffset;
    }
}

bool CopyNamedStream(const std::wstring& from, const std::wstring& to, const std::wstring& stream)
{
    const win32::UniqueFile source = OpenToCopy(from + stream);
    // The new file's own handle holds the right to delete it: a stream opened beside it lets it.
    const win32::UniqueFile target(
        CreateFileW((to + stream).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, 0, nullptr));
    return source.IsValid() && target.IsValid() && CopyContent(source.Get(), target.Get());
}

// What a copy keeps of its source besides the content: the attributes a file can be given, and the
// time of its last change. The other times stay as they are.
bool CopyAttributes(const BY_HANDLE_FILE_INFORMATION& source, HANDLE to)
{
    constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_TEMPORARY;
    FILE_BASIC_INFO basic{};
    basic.LastWriteTime.LowPart = source.ftLastWriteTime.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(source.ftLastWriteTime.dwHighDateTime);
    // No attribute at all is told as "normal": zero would leave the new file's own.
    const DWORD attributes = source.dwFileAttributes & kSettable;
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool WriteAll(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Opened as itself, not what a link leads to, for reading.
win32::UniqueFile OpenAsItself(const std::wstring& path, DWORD sharing)
{
    return win32::UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsPlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& information)
{
    return GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The whole file from its start; none when it can't be read whole.
std::optional<std::string> ReadAll(HANDLE file, const BY_HANDLE_FILE_INFORMATION& information)
{
    LARGE_INTEGER start{};
    if (information.nFileSizeHigh != 0 || information.nFileSizeLow > 0x7FFFFFFF ||
        !SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes.resize(information.nFileSizeLow);
    } catch (const std::bad_alloc&) {
        // A file too large to hold is a file that can't be read, not a reason to stop the program.
        return std::nullopt;
    }
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

// Hidden, system and archive, or "normal" for none: zero would leave the file's own.
bool SetAttributes(HANDLE file, FileAttributes attributes)
{
    FILE_BASIC_INFO basic{};  // times of zero stay as they are
    basic.FileAttributes = attributes.mask != 0 ? attributes.mask : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

struct HeldFile::State {
    std::wstring path;
    win32::UniqueFile file;
    BY_HANDLE_FILE_INFORMATION information;
    std::string bytes;
};

HeldFile::HeldFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
HeldFile::~HeldFile() = default;
HeldFile::HeldFile(HeldFile&&) noexcept = default;
HeldFile& HeldFile::operator=(HeldFile&&) noexcept = default;

std::optional<HeldFile> HeldFile::Hold(const std::wstring& path)
{
    auto state = std::make_unique<State>();
    state->path = path;
    // Writers kept out while the file is read, edited and checked; where one already writes it, the
    // check before the rename is what keeps its change.
    state->file = OpenAsItself(path, FILE_SHARE_READ | FILE_SHARE_DELETE);
    if (!state->file.IsValid() && GetLastError() == ERROR_SHARING_VIOLATION) {
        state->file = OpenAsItself(path, win32::kAnySharing);
    }
    std::optional<std::string> bytes;
    if (!state->file.IsValid() || !IsPlainFile(state->file.Get(), state->information) ||
        !(bytes = ReadAll(state->file.Get(), state->information))) {
        return std::nullopt;
    }
    state->bytes = std::move(*bytes);
    return HeldFile(std::move(state));
}

const std::string& HeldFile::Bytes() const
{
    return state_->bytes;
}

FileAttributes HeldFile::Attributes() const
{
    return {state_->information.dwFileAttributes};
}

bool HeldFile::ReleaseUnchanged()
{
    state_->file = win32::UniqueFile();
    const win32::UniqueFile file = OpenAsItself(state_->path, win32::kAnySharing);
    BY_HANDLE_FILE_INFORMATION now;
    if (!file.IsValid() || !IsPlainFile(file.Get(), now)) {
        return false;
    }
    const BY_HANDLE_FILE_INFORMATION& then = state_->information;
    const bool same = now.dwVolumeSerialNumber == then.dwVolumeSerialNumber &&
                      now.nFileIndexHigh == then.nFileIndexHigh && now.nFileIndexLow == then.nFileIndexLow &&
                      now.nFileSizeHigh == then.nFileSizeHigh && now.nFileSizeLow == then.nFileSizeLow &&
                      CompareFileTime(&now.ftLastWriteTime, &then.ftLastWriteTime) == 0;
    return same && ReadAll(file.Get(), now) == state_->bytes;
}

struct FileBeside::State {
    std::wstring path;
    std::wstring name;
    std::optional<win32::NewFile> file;
    Creation created = Creation::kFailed;
};

FileBeside::FileBeside(const std::wstring& path) : state_(std::make_unique<State>())
{
    state_->path = path;
    for (unsigned number = 1; number <= kMostNamesBeside; ++number) {
        state_->name = path + L".new" + (number == 1 ? L"" : L"." + Decimal(number));
        state_->file.emplace(state_->name, 0);
        if (state_->file->IsValid()) {
            state_->created = Creation::kCreated;
            return;
        }
        if (!state_->file->NameTaken()) {
            state_->created = state_->file->Refused() ? Creation::kRefused : Creation::kFailed;
            return;
        }
    }
}

FileBeside::~FileBeside() = default;

FileBeside::Creation FileBeside::Created() const
{
    return state_->created;
}

const std::wstring& FileBeside::Name() const
{
    return state_->name;
}

bool FileBeside::Write(const std::string& bytes)
{
    return WriteAll(state_->file->Get(), bytes);
}

bool FileBeside::ReadByName(const std::function<bool()>& read)
{
    return state_->file->ReadByName(read);
}

bool FileBeside::CommitReplacing(FileAttributes attributes)
{
    return SetAttributes(state_->file->Get(), attributes) && FlushFileBuffers(state_->file->Get()) &&
           state_->file->RenameTo(state_->path, true);
}

bool FileBeside::CommitToFreeName(FileAttributes attributes)
{
    // Windows refuses any name taken; Wine's move looks through a link, and would replace a dangling one.
    WIN32_FIND_DATAW found;
    if (win32::UniqueFind(FindFirstFileW(state_->path.c_str(), &found)).IsValid() ||
        !win32::IsMissing(GetLastError())) {
        return false;
    }
    return SetAttributes(state_->file->Get(), attributes) && FlushFileBuffers(state_->file->Get()) &&
           state_->file->RenameTo(state_->path, false);
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    const win32::UniqueFile source = OpenToCopy(from);
    BY_HANDLE_FILE_INFORMATION information;
    if (!source.IsValid() || !GetFileInformationByHandle(source.Get(), &information)) {
        return;
    }
    win32::NewFile target(to, 0);
    if (!target.IsValid() || !CopyContent(source.Get(), target.Get())) {
        return;
    }
    // A file about to go lets no stream be opened beside it: the mark is lifted for the rest, and
    // the file goes all the same should the rest fail. The attributes come last, since a read-only
    // file takes no stream.
    if (!target.Unmark()) {
        return;
    }
    for (const std::wstring& stream : NamedStreams(source.Get())) {
        if (!CopyNamedStream(from, to, stream)) {
            return;
        }
    }
    if (CopyAttributes(information, target.Get())) {
        target.Keep();
    }
}

bool DeleteFileNotThroughLink(const std::wstring& path)
{
    const std::optional<PathEntry> entry = LookAt(path);
    if (!entry || entry->missing ||
        entry->attributes.HasAny(FileAttributes::kDirectory | FileAttributes::kReparsePoint)) {
        return false;
    }
    // Opened as itself, not what it may lead to, in case it became a link since the look.
    const win32::UniqueFile file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, win32::kAnySharing, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    return file.IsValid() && GetFileInformationByHandle(file.Get(), &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           win32::SetDeletedOnClose(file.Get(), true);
}

}  // namespace platform
