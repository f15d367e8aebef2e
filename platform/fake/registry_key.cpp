/*
 * Plays the program's registry keys over the shared world's tree. A key is opened from another,
 * beginning with CurrentUser, and Registry::Reach does the walk; the handle then holds the tree's
 * own key, the access asked for and the path. Listing and writing go straight to that key, so they
 * see what a test or hook has changed since the opening, and they look at its deleted mark first.
 * The listings also run the registry's hooks, at the points where another program could step in.
 */
#include <algorithm>

#include "platform/fake/fake_world.h"
#include "platform/registry.h"
#include "platform/value_listing.h"

namespace platform {

struct RegistryKey::State {
    std::shared_ptr<fake::Key> key;
    RegistryAccess access;
    std::wstring path;  // from the current user's root, for the world's hooks
};

namespace {

// Reads one listed value into the caller's buffers as the system's listing call does.
ListingStatus ListOne(const RegistryValue& value, wchar_t* name, std::uint32_t& nameLength, std::uint32_t& type,
                      std::byte* data, std::uint32_t& size)
{
    // The name's buffer holds its terminating NUL too.
    if (value.name.size() >= nameLength) {
        // A name of 5 characters needs a `nameLength` of at least 6; at 5 the call ends here with
        // nothing written.
        return ListingStatus::MoreData;
    }
    std::copy(value.name.begin(), value.name.end(), name);
    name[value.name.size()] = L'\0';
    // The length handed back leaves out the NUL that the incoming one had to make room for.
    nameLength = static_cast<std::uint32_t>(value.name.size());
    type = value.type;
    // `size` brings the buffer's room and takes back the bytes needed, so the room is saved first:
    // with room for 4 and a value of 10, the caller gets 10 and MoreData.
    const auto room = size;
    size = static_cast<std::uint32_t>(value.bytes.size());
    if (data == nullptr) {
        return ListingStatus::Listed;  // the size alone
    }
    if (room < size) {
        return ListingStatus::MoreData;
    }
    std::copy(value.bytes.begin(), value.bytes.end(), data);
    return ListingStatus::Listed;
}

}  // namespace

// Defined below State, because destroying the owned state needs the complete type.
RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&& other) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept = default;

RegistryKey::RegistryKey(std::unique_ptr<State> state, bool wasCreated, bool isLink)
    : state_(std::move(state)), wasCreated_(wasCreated), isLink_(isLink)
{
}

RegistryKey RegistryKey::CurrentUser()
{
    return RegistryKey(
        std::make_unique<State>(State{fake::TheWorld().registry.Root(), RegistryAccess::KeyAllAccess, L""}), false,
        false);
}

namespace {

// Joins the paths as asked for, so a key reached through a link gives the hooks the link's path,
// not its target's. Below the root, whose path is empty, no backslash is put in front.
std::wstring PathBelow(const std::wstring& basePath, const std::wstring& path)
{
    return basePath.empty() ? path : basePath + L"\\" + path;
}

}  // namespace

RegistryKey RegistryKey::OpenExisting(const RegistryKey& base, const std::wstring& path, RegistryAccess access,
                                      LinkAtEnd linkAtEnd, bool& missing)
{
    bool created = false;
    std::shared_ptr<fake::Key> key =
        fake::TheWorld().registry.Reach(base.state_->key, path, IfMissing::Fail, linkAtEnd, created, missing);
    if (key == nullptr) {
        return RegistryKey();
    }
    // Read before `key` is moved into the state, which leaves it null.
    const bool isLink = !key->linkTarget.empty();
    return RegistryKey(std::make_unique<State>(State{std::move(key), access, PathBelow(base.state_->path, path)}),
                       false, isLink);
}

RegistryKey RegistryKey::CreateOrOpen(const RegistryKey& base, const std::wstring& path, RegistryAccess access)
{
    bool created = false;
    bool missing = false;
    // Windows' way: the create call follows a link at the path's end (Wine's opens it as itself).
    std::shared_ptr<fake::Key> key =
        fake::TheWorld().registry.Reach(base.state_->key, path, IfMissing::Create, LinkAtEnd::Follow, created, missing);
    if (key == nullptr) {
        return RegistryKey();
    }
    return RegistryKey(std::make_unique<State>(State{std::move(key), access, PathBelow(base.state_->path, path)}),
                       created, false);
}

std::vector<std::wstring> RegistryKey::SubkeyNames() const
{
    std::vector<std::wstring> names;
    if (!state_->key->deleted) {
        for (const auto& subkey : state_->key->subkeys) {
            names.push_back(subkey->name);
        }
    }
    // Runs once the names are copied, so a subkey the hook deletes is still in the returned list.
    if (const auto& hook = fake::TheWorld().registry.afterSubkeysListed) {
        hook(state_->path);
    }
    return names;
}

// Goes through Values, so the measuring hook runs here as well.
std::vector<std::wstring> RegistryKey::ValueNames() const
{
    std::vector<std::wstring> names;
    for (const RegistryValue& value : Values()) {
        names.push_back(value.name);
    }
    return names;
}

std::vector<RegistryValue> RegistryKey::Values() const
{
    const fake::Key& key = *state_->key;
    if (key.deleted) {
        return {};
    }
    std::size_t longestName = 0;
    std::size_t largestData = 0;
    for (const RegistryValue& value : key.values) {
        longestName = std::max(longestName, value.name.size());
        largestData = std::max(largestData, value.bytes.size());
    }
    // The count and both sizes are taken before the hook, so they may be out of date when the
    // values are read; ListOne then answers MoreData for a buffer that has become too small.
    const auto count = static_cast<std::uint32_t>(key.values.size());
    if (const auto& hook = fake::TheWorld().registry.afterValuesMeasured) {
        hook(state_->path);
    }
    return ListValues(count, static_cast<std::uint32_t>(longestName), static_cast<std::uint32_t>(largestData),
                      [&key](std::uint32_t index, wchar_t* name, std::uint32_t& nameLength, std::uint32_t& type,
                             std::byte* data, std::uint32_t& size) {
                          // The hook may have left fewer values than were counted, so the index is
                          // checked against the present number.
                          return index < key.values.size()
                                     ? ListOne(key.values[index], name, nameLength, type, data, size)
                                     : ListingStatus::Failed;
                      });
}

bool RegistryKey::Write(const RegistryValue& value) const
{
    fake::Key& key = *state_->key;
    // Having opened the key isn't enough: it must still exist, have been opened with KeyAllAccess
    // and accept writes. Registry::SetValue, which tests use for setup, checks none of this.
    if (key.deleted || state_->access != RegistryAccess::KeyAllAccess || !key.acceptsWrites) {
        return false;
    }
    if (RegistryValue* stored = key.FindValue(value.name)) {
        stored->type = value.type;
        stored->bytes = value.bytes;
    } else {
        key.values.push_back(value);
    }
    return true;
}

}  // namespace platform
