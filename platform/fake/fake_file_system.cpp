/*
 * Models a file system as an in-memory tree of drives, folders, files and links, with look-ups and
 * changes by path. Absolute brings a path to one form, then FindEntry walks it from the drive,
 * following links on the way; Find also follows one at the end. Folders own their children, while
 * parent and link pointers are bare, so a node keeps its address when moved, and Delete and
 * MoveOver redirect links before a node is destroyed. The methods that stand for a program's
 * changes call Change first, which may throw Killed while the tree is still untouched. Creating,
 * writing, deleting and replacing share the byte budget in spaceLeft.
 */
#include "platform/fake/fake_file_system.h"

#include <algorithm>
#include <stdexcept>

#include "platform/fake/first_named.h"
#include "platform/path_forms.h"
#include "platform/text.h"

namespace platform::fake {

namespace {

Node* Named(const std::vector<std::unique_ptr<Node>>& nodes, const std::wstring& name)
{
    const auto* named = FirstNamed(nodes, name);
    return named != nullptr ? named->get() : nullptr;
}

// Null for a null node and for a dangling link, so callers need only one check.
Node* Followed(Node* node)
{
    while (node != nullptr && node->IsLink()) {
        node = node->linkTarget;
    }
    return node;
}

// The node must have a parent, which a drive doesn't; the iterator holds until that folder's
// children change.
std::vector<std::unique_ptr<Node>>::iterator PlaceOf(const Node& node)
{
    auto& siblings = node.parent->children;
    return std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == &node; });
}

// Ownership is taken out before the emptied slot is erased, so the node survives at the same
// address. Its parent still names the old folder until the caller sets a new one.
std::unique_ptr<Node> Detached(Node& node)
{
    const auto place = PlaceOf(node);
    std::unique_ptr<Node> owned = std::move(*place);
    node.parent->children.erase(place);
    return owned;
}

// Links lead to a path: to whatever takes a file's place, or nowhere (null) once it is gone.
void RedirectLinks(Node& folder, const Node* from, Node* to)
{
    for (const auto& child : folder.children) {
        if (child->linkTarget == from) {
            child->linkTarget = to;
        }
        // The descent goes through owned children and never through link targets, so a link to a
        // folder above can't make it loop.
        RedirectLinks(*child, from, to);
    }
}

std::unique_ptr<Node> NewNode(const std::wstring& name, FileAttributes attributes, Node* parent, std::uint64_t identity)
{
    auto node = std::make_unique<Node>();
    node->name = name;
    node->attributes = attributes;
    node->parent = parent;
    node->identity = identity;
    return node;
}

}  // namespace

std::vector<std::wstring> Components(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (const wchar_t character : path) {
        if (character == L'\\') {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += character;
        }
    }
    // The last component has no backslash after it to store it: \A\\B gives A at the second
    // backslash, and B only here.
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

std::wstring FileSystem::Absolute(const std::wstring& path) const
{
    const std::wstring normalised = WithWindowsSeparators(path);
    const std::wstring currentDrive = currentFolder_.substr(0, DrivePartLength(currentFolder_));
    switch (FormOf(normalised)) {
        case PathForm::ExtendedDrive:
            // Drops the four characters \\?\, so \\?\E:\A becomes E:\A.
            return normalised.substr(4);
        case PathForm::ExtendedShare:
            return L"\\\\" + normalised.substr(8);
        case PathForm::Rooted:
            return currentDrive + normalised;
        case PathForm::DriveRelative:
            // One current folder here, where the system keeps one per drive: another drive's is its root.
            if (CompareNames(normalised.substr(0, 2), currentDrive) == 0) {
                // With the current folder E:\F, E:A becomes E:\F\A. At a drive's root this doubles
                // the backslash, which does no harm since Components leaves empty parts out.
                return currentFolder_ + L"\\" + normalised.substr(2);
            }
            return normalised.substr(0, 2) + L"\\" + normalised.substr(2);
        case PathForm::Relative:
            return currentFolder_ + L"\\" + normalised;
        case PathForm::DriveAbsolute:
        case PathForm::Share:
        case PathForm::Volume:
        case PathForm::Device:
            break;
    }
    return normalised;
}

FileSystem::Place FileSystem::NewPlace(const std::wstring& path)
{
    const std::wstring absolute = Absolute(path);
    const auto nameStart = absolute.rfind(L'\\');
    if (nameStart == std::wstring::npos) {
        return {nullptr, absolute};
    }
    return {Find(absolute.substr(0, nameStart + 1)), absolute.substr(nameStart + 1)};
}

Node* FileSystem::FindDrive(const std::wstring& letter)
{
    return Named(drives_, letter);
}

Node* FileSystem::Find(const std::wstring& path)
{
    return Followed(FindEntry(path));
}

Node* FileSystem::FindEntry(const std::wstring& path)
{
    const std::wstring absolute = Absolute(path);
    const std::size_t driveLength = DrivePartLength(absolute);
    Node* node = FindDrive(absolute.substr(0, driveLength));
    for (const std::wstring& part : Components(absolute.substr(driveLength))) {
        // Following at the start of each round, not after the look-up, is what leaves a link at
        // the end of the path unfollowed. It also makes ".." after a link lead to the parent of
        // the link's target.
        node = Followed(node);
        if (node == nullptr || !node->IsFolder()) {
            return nullptr;
        }
        if (part == L"..") {
            // A drive has no parent, so ".." at the root stays there.
            node = node->parent != nullptr ? node->parent : node;
        } else if (part != L".") {
            node = Named(node->children, part);
        }
    }
    return node;
}

// Takes the path as given, without Absolute, so it must start with its drive. An entry that
// already exists is returned with the attributes it has; the ones passed count only for a new last
// component.
Node& FileSystem::Create(const std::wstring& path, FileAttributes attributes)
{
    const std::size_t driveLength = DrivePartLength(path);
    Node* node = FindDrive(path.substr(0, driveLength));
    if (node == nullptr) {
        drives_.push_back(NewNode(path.substr(0, driveLength), {FileAttributes::kDirectory}, nullptr, nextIdentity_++));
        node = drives_.back().get();
    }
    const auto parts = Components(path.substr(driveLength));
    for (std::size_t at = 0; at < parts.size(); ++at) {
        Node* child = Named(node->children, parts[at]);
        if (child == nullptr) {
            // For E:\A\B, A is made a plain folder and B gets the caller's attributes.
            const bool last = at + 1 == parts.size();
            node->children.push_back(NewNode(parts[at], last ? attributes : FileAttributes{FileAttributes::kDirectory},
                                             node, nextIdentity_++));
            child = node->children.back().get();
        }
        node = child;
    }
    return *node;
}

void FileSystem::AddFolder(const std::wstring& path, FileAttributes attributes)
{
    Create(path, {FileAttributes::kDirectory | attributes.mask});
}

void FileSystem::AddFile(const std::wstring& path, std::string content, FileAttributes attributes)
{
    Create(path, attributes).content = std::move(content);
}

void FileSystem::AddLink(const std::wstring& path, const std::wstring& target)
{
    // The target must be added before the link. Find resolves it fully, so a link to a link points
    // straight at the final node.
    Node* targetNode = Find(target);
    if (targetNode == nullptr) {
        throw std::invalid_argument("link to a missing folder");
    }
    Create(path, {FileAttributes::kDirectory | FileAttributes::kReparsePoint}).linkTarget = targetNode;
}

void FileSystem::AddFileLink(const std::wstring& path, const std::wstring& target)
{
    Node* targetNode = Find(target);
    if (targetNode == nullptr || targetNode->IsFolder()) {
        throw std::invalid_argument("link to a missing file");
    }
    Create(path, {FileAttributes::kReparsePoint | FileAttributes::kArchive}).linkTarget = targetNode;
}

void FileSystem::Change()
{
    // Counted before the kill is decided: with changesBeforeKill at 2, two changes pass and the
    // third throws, leaving changes at 3. The limit stays at zero, so later changes throw as well.
    ++changes;
    if (changesBeforeKill) {
        if (*changesBeforeKill == 0) {
            throw Killed{};
        }
        --*changesBeforeKill;
    }
}

Node* FileSystem::CreateNew(const std::wstring& path, const std::string& content, FileAttributes attributes)
{
    Change();
    const auto [folder, name] = NewPlace(path);
    // FindEntry, not Find, so that a dangling link still counts as holding the name. Without a
    // space limit the size is compared with itself, which never refuses.
    if (FindEntry(path) != nullptr || folder == nullptr || !folder->IsFolder() || !folder->takesNewFiles ||
        content.size() > spaceLeft.value_or(content.size())) {
        return nullptr;
    }
    folder->children.push_back(NewNode(name, attributes, folder, nextIdentity_++));
    folder->children.back()->content = content;
    if (spaceLeft) {
        *spaceLeft -= content.size();
    }
    return folder->children.back().get();
}

bool FileSystem::WriteInPlace(Node& file, const std::string& content)
{
    Change();
    // The old content's bytes are free for the new. With 10 bytes in the file and 5 left, 20 new
    // bytes are cut to 15 and nothing is left, while 8 new bytes leave 7.
    const std::size_t room = file.content.size() + spaceLeft.value_or(content.size());
    const std::size_t written = std::min(content.size(), room);
    if (spaceLeft) {
        *spaceLeft = room - written;
    }
    file.content = content.substr(0, written);
    return written == content.size();
}

void FileSystem::Delete(const std::wstring& path)
{
    Change();
    Node* node = Find(path);
    if (node == nullptr || node->parent == nullptr) {
        return;
    }
    if (spaceLeft) {
        *spaceLeft += node->content.size();
    }
    // Links on every drive are cleared while the node still exists, since erasing it below
    // destroys it and would leave them pointing at freed memory.
    for (const auto& drive : drives_) {
        RedirectLinks(*drive, node, nullptr);
    }
    std::erase_if(node->parent->children, [&](const auto& child) { return child.get() == node; });
}

void FileSystem::MoveOver(const std::wstring& from, const std::wstring& to)
{
    Change();
    // Both entries must exist. The pointer stays good when the moved node leaves the same folder,
    // because only the owning slots shift, not the nodes.
    Node* replaced = FindEntry(to);
    std::unique_ptr<Node> moved = Detached(*FindEntry(from));
    if (spaceLeft) {
        *spaceLeft += replaced->content.size();
    }
    for (const auto& drive : drives_) {
        RedirectLinks(*drive, replaced, moved.get());
    }
    // Name and parent are copied before the replaced node is destroyed by the assignment below.
    // The moved node takes over its slot, so the listing order and the letter case of the name
    // stay as they were.
    moved->name = replaced->name;
    moved->parent = replaced->parent;
    *PlaceOf(*replaced) = std::move(moved);
}

void FileSystem::MoveTo(const std::wstring& from, const std::wstring& to)
{
    Change();
    // The folder must exist and the name be free; neither is checked here. The node goes to the
    // end of the folder's listing and keeps its identity, and links to it still hold.
    const auto [folder, name] = NewPlace(to);
    std::unique_ptr<Node> moved = Detached(*FindEntry(from));
    moved->name = name;
    moved->parent = folder;
    folder->children.push_back(std::move(moved));
}

void FileSystem::MakeUnlistable(const std::wstring& path)
{
    FindEntry(path)->listable = false;
}

void FileSystem::RefuseNewFiles(const std::wstring& path)
{
    Find(path)->takesNewFiles = false;
}

// Asks without calling Change, so it is no step in the count. A name already taken or a full
// medium doesn't alter the answer.
bool FileSystem::TakesNewFiles(const std::wstring& path)
{
    const Node* folder = NewPlace(path).folder;
    return folder != nullptr && folder->IsFolder() && folder->takesNewFiles;
}

bool FileSystem::CopyFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    // A link is followed, so the copy gets the target's content and attributes under the new name.
    const Node* source = Find(from);
    const auto [folder, name] = NewPlace(to);
    if (source == nullptr || source->IsFolder() || FindEntry(to) != nullptr || folder == nullptr ||
        !folder->IsFolder()) {
        return false;
    }
    folder->children.push_back(NewNode(name, source->attributes, folder, nextIdentity_++));
    Node& copy = *folder->children.back();
    // Writes as much as there is space for; false when that isn't all.
    const auto write = [this](const std::string& data, std::string& into) {
        // With 5 bytes left, a content of 3 leaves 2, and a stream of 4 then gets only 2 and
        // reports false, which ends the loop over the streams.
        into = data.substr(0, std::min(data.size(), spaceLeft.value_or(data.size())));
        if (spaceLeft) {
            *spaceLeft -= into.size();
        }
        return into.size() == data.size();
    };
    bool whole = write(source->content, copy.content);
    for (auto stream = source->namedStreams.begin(); whole && stream != source->namedStreams.end(); ++stream) {
        whole = write(stream->second, copy.namedStreams[stream->first]);
    }
    if (!whole) {
        Remove(to);
    }
    return whole;
}

// Follows links as Delete does, but is neither counted as a change nor a point where a kill can
// come. A drive, having no parent, is left in place.
void FileSystem::Remove(const std::wstring& path)
{
    const Node* node = Find(path);
    if (node != nullptr && node->parent != nullptr) {
        std::erase_if(node->parent->children, [&](const auto& child) { return child.get() == node; });
    }
}

bool FileSystem::SetCurrentFolder(const std::wstring& folder)
{
    const Node* node = folder.empty() ? nullptr : Find(folder);
    if (node == nullptr || !node->IsFolder()) {
        return false;
    }
    // Resolved against the old current folder, which is replaced only afterwards. Any ".." stays
    // in the text and is worked out at each look-up.
    currentFolder_ = Absolute(folder);
    while (currentFolder_.size() > 3 && currentFolder_.back() == L'\\') {
        currentFolder_.pop_back();
    }
    return true;
}

}  // namespace platform::fake
