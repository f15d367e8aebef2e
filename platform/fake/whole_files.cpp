#include "platform/whole_files.h"

#include "platform/fake/fake_world.h"

namespace platform {

namespace {

// Each leftover of a crash holds one name; only planted files could take them all.
constexpr unsigned kMostNamesBeside = 1000;

fake::FileSystem& Files()
{
    return fake::TheWorld().files;
}

}  // namespace

// Windows refuses a reader's denial of writing while another program writes the file; the fake's
// writers (a test's) always come in, so that the check before the rename is what keeps their change.
struct HeldFile::State {
    std::wstring path;
    std::uint64_t identity = 0;
    FileAttributes attributes;
    std::string bytes;
};

HeldFile::HeldFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
HeldFile::~HeldFile() = default;
HeldFile::HeldFile(HeldFile&&) noexcept = default;
HeldFile& HeldFile::operator=(HeldFile&&) noexcept = default;

std::optional<HeldFile> HeldFile::Hold(const std::wstring& path)
{
    const fake::Node* file = Files().FindEntry(path);
    if (file == nullptr || file->IsFolder() || file->IsLink() || file->locked) {
        return std::nullopt;
    }
    return HeldFile(std::make_unique<State>(State{path, file->identity, file->attributes, file->content}));
}

const std::string& HeldFile::Bytes() const
{
    return state_->bytes;
}

FileAttributes HeldFile::Attributes() const
{
    return state_->attributes;
}

bool HeldFile::ReleaseUnchanged()
{
    if (fake::TheWorld().whileFileHeld) {
        fake::TheWorld().whileFileHeld();
    }
    const fake::Node* file = Files().FindEntry(state_->path);
    return file != nullptr && !file->IsLink() && file->identity == state_->identity && file->content == state_->bytes;
}

struct FileBeside::State {
    std::wstring path;
    std::wstring name;
    Creation created = Creation::kFailed;
    bool committed = false;
};

FileBeside::FileBeside(const std::wstring& path) : state_(std::make_unique<State>())
{
    state_->path = path;
    for (unsigned number = 1; number <= kMostNamesBeside; ++number) {
        state_->name = path + L".new" + (number == 1 ? L"" : L"." + Decimal(number));
        if (Files().FindEntry(state_->name) != nullptr) {
            continue;
        }
        if (!Files().TakesNewFiles(state_->name)) {
            state_->created = Creation::kRefused;
            return;
        }
        state_->created = Files().CreateNew(state_->name, "", {}) != nullptr ? Creation::kCreated : Creation::kFailed;
        return;
    }
}

// Marked to go on close: a killed program's file goes too. Removed without counting as a change,
// since the system does it.
FileBeside::~FileBeside()
{
    if (state_->created == Creation::kCreated && !state_->committed) {
        Files().Remove(state_->name);
    }
}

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
    fake::Node& file = *Files().FindEntry(state_->name);
    return Files().WriteInPlace(file, file.content + bytes);
}

// Windows' way: the mark is lifted while the file is read by name.
bool FileBeside::ReadByName(const std::function<bool()>& read)
{
    return read();
}

// A rename is one change: the name holds the old file or the new at every instant.
bool FileBeside::CommitReplacing(FileAttributes attributes)
{
    const fake::Node* replaced = Files().FindEntry(state_->path);
    if (replaced != nullptr && (replaced->IsFolder() || replaced->locked)) {
        return false;
    }
    Files().FindEntry(state_->name)->attributes = attributes;
    if (replaced != nullptr) {
        Files().MoveOver(state_->name, state_->path);
    } else {
        Files().MoveTo(state_->name, state_->path);
    }
    state_->committed = true;
    return true;
}

bool FileBeside::CommitToFreeName(FileAttributes attributes)
{
    if (Files().FindEntry(state_->path) != nullptr) {
        return false;
    }
    Files().FindEntry(state_->name)->attributes = attributes;
    Files().MoveTo(state_->name, state_->path);
    state_->committed = true;
    return true;
}

void CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    // Must be known before copying: only a partial copy of our own may be removed afterwards.
    const bool taken = Files().Find(to) != nullptr;
    if (!Files().CopyFileNoReplace(from, to) && !taken) {
        Files().Remove(to);
    }
}

bool DeleteFileNotThroughLink(const std::wstring& path)
{
    const fake::Node* entry = Files().FindEntry(path);
    // Locked files, links and folders are all turned away before anything is deleted.
    if (entry == nullptr || entry->IsFolder() || entry->IsLink() || entry->locked) {
        return false;
    }
    Files().Delete(path);
    return true;
}

}  // namespace platform
