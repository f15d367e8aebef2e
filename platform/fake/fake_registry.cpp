/*
 * Keeps a tree of shared keys below one root and walks it in two ways. AddKey, FindKey and the
 * methods built on them take a path as stored, passing through links as plain keys and ignoring
 * the flags that refuse opening or writing, so a test can arrange keys the program can't reach.
 * Reach walks as an open call does, heeding those flags and following links. Since keys are
 * shared, one removed from the tree lives on for whoever still holds it, marked as deleted.
 */
#include "platform/fake/fake_registry.h"

#include <algorithm>
#include <deque>

#include "platform/fake/fake_file_system.h"
#include "platform/fake/first_named.h"

namespace platform::fake {

namespace {

// A new subkey, in its place: Windows and Wine list subkeys sorted by name without regard to letter
// case, whatever order they were made in.
std::shared_ptr<Key> AddSubkey(Key& parent, const std::wstring& name)
{
    auto key = std::make_shared<Key>();
    key->name = name;
    // Stops at the first sibling with a greater name, which keeps the list sorted; both callers
    // look the name up first, so no two siblings match.
    const auto place = std::find_if(parent.subkeys.begin(), parent.subkeys.end(),
                                    [&name](const auto& subkey) { return CompareNames(subkey->name, name) > 0; });
    parent.subkeys.insert(place, key);
    return key;
}

std::shared_ptr<Key> Subkey(const Key& key, const std::wstring& name)
{
    const auto* subkey = FirstNamed(key.subkeys, name);
    return subkey != nullptr ? *subkey : nullptr;
}

// Goes down the whole subtree, since a holder of a nested key looks only at that key's own flag.
void MarkDeleted(Key& key)
{
    key.deleted = true;
    for (const auto& subkey : key.subkeys) {
        MarkDeleted(*subkey);
    }
}

}  // namespace

Key::Value* Key::FindValue(const std::wstring& valueName)
{
    return FirstNamed(values, valueName);
}

std::shared_ptr<Key> Registry::FindKey(const std::wstring& path) const
{
    std::shared_ptr<Key> key = root_;
    for (const std::wstring& part : Components(path)) {
        key = Subkey(*key, part);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

std::shared_ptr<Key> Registry::Reach(std::shared_ptr<Key> base, const std::wstring& path, IfMissing ifMissing,
                                     LinkAtEnd linkAtEnd, bool& created, bool& missing)
{
    // The system gives up on a chain of links that doesn't end, such as a link leading to itself.
    constexpr std::size_t kMostLinksFollowed = 32;
    created = false;
    missing = false;
    const std::vector<std::wstring> parts = Components(path);
    // A queue, since a link puts its target's parts before those left: on A\B\C with B leading to
    // X\Y, the rest goes from C to X, Y, C, walked from the root.
    std::deque<std::wstring> rest(parts.begin(), parts.end());
    std::size_t linksFollowed = 0;
    std::shared_ptr<Key> key = std::move(base);
    while (!rest.empty()) {
        const std::wstring part = rest.front();
        rest.pop_front();
        std::shared_ptr<Key> subkey = Subkey(*key, part);
        // Set anew at each step, so with a key returned it speaks of the last one alone, not of
        // parents made on the way.
        created = subkey == nullptr;
        if (subkey == nullptr) {
            missing = ifMissing == IfMissing::Fail;
            // A parent that refuses writes ends the walk too, but leaves `missing` false.
            if (ifMissing == IfMissing::Fail || !key->acceptsWrites) {
                return nullptr;
            }
            subkey = AddSubkey(*key, part);
            ++keysCreated;
        }
        if (!subkey->opens) {
            return nullptr;
        }
        if (!subkey->linkTarget.empty() && (linkAtEnd == LinkAtEnd::Follow || !rest.empty())) {
            // Thirty-two links are followed; the thirty-third ends the walk.
            if (++linksFollowed > kMostLinksFollowed) {
                return nullptr;
            }
            const std::vector<std::wstring> target = Components(subkey->linkTarget);
            rest.insert(rest.begin(), target.begin(), target.end());
            key = root_;
            continue;
        }
        key = subkey;
    }
    return key;
}

Key& Registry::AddKey(const std::wstring& path)
{
    std::shared_ptr<Key> key = root_;
    for (const std::wstring& part : Components(path)) {
        std::shared_ptr<Key> subkey = Subkey(*key, part);
        if (subkey == nullptr) {
            subkey = AddSubkey(*key, part);
        }
        key = subkey;
    }
    return *key;
}

void Registry::AddLink(const std::wstring& path, const std::wstring& target)
{
    AddKey(path).linkTarget = target;
}

void Registry::SetValue(const std::wstring& path, RegistryValue value)
{
    Key& key = AddKey(path);
    if (Key::Value* stored = key.FindValue(value.name)) {
        // The stored name keeps its letter case and its place; only type and bytes change.
        stored->type = value.type;
        stored->bytes = std::move(value.bytes);
    } else {
        key.values.push_back(std::move(value));
    }
}

void Registry::DeleteKey(const std::wstring& path)
{
    const auto nameStart = path.find_last_of(L'\\');
    const std::shared_ptr<Key> parent = nameStart == std::wstring::npos ? root_ : FindKey(path.substr(0, nameStart));
    const std::shared_ptr<Key> key = FindKey(path);
    if (parent == nullptr || key == nullptr) {
        return;
    }
    MarkDeleted(*key);
    std::erase(parent->subkeys, key);
}

}  // namespace platform::fake
