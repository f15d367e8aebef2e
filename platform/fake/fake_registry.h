#pragma once

// The current user's registry in memory, for the unit tests: keys and values in registry order,
// registry links, keys that refuse to be opened or written, and hooks that change the tree between
// two of the program's calls, as another program may.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform::fake {

struct Key {
    using Value = RegistryValue;

    std::wstring name;
    std::vector<std::shared_ptr<Key>> subkeys;  // in registry order, sorted by name
    std::vector<Value> values;                  // in registry order
    std::wstring linkTarget;                    // a registry link: the path of the key it leads to
    bool deleted = false;
    bool opens = true;
    bool acceptsWrites = true;

    Value* FindValue(const std::wstring& name);
};

class Registry {
public:
    Registry() : root_(std::make_shared<Key>()) {}

    // Creates the key and every missing key along its path.
    Key& AddKey(const std::wstring& path);
    // A registry link at `path` leading to the key at `target`, which needn't exist.
    void AddLink(const std::wstring& path, const std::wstring& target);
    // Stores the value in the key, created when missing, replacing one of the same name.
    void SetValue(const std::wstring& path, RegistryValue value);
    void DeleteKey(const std::wstring& path);

    // The key stored at the path, links taken as keys; null when the key is missing.
    std::shared_ptr<Key> FindKey(const std::wstring& path) const;
    // The current user's root.
    std::shared_ptr<Key> Root() const { return root_; }
    // Follows the path from `base` as the system does when it opens a key: no key that refuses to be
    // opened on the way, missing keys created only when asked, registry links followed (the last one
    // only when asked), but no endless chain of them; `created` tells whether the key itself was,
    // `missing` whether the path failed for want of a key.
    std::shared_ptr<Key> Reach(std::shared_ptr<Key> base, const std::wstring& path, IfMissing ifMissing,
                               LinkAtEnd linkAtEnd, bool& created, bool& missing);

    // Runs after a key's subkeys have been listed, with the key's path: a way to make a subkey
    // vanish between its listing and its opening.
    std::function<void(const std::wstring& path)> afterSubkeysListed;
    // Runs after a key has been measured for the listing of its values, with the key's path: a way to
    // make a value grow between the two, as another program may.
    std::function<void(const std::wstring& path)> afterValuesMeasured;
    std::size_t keysCreated = 0;

private:
    std::shared_ptr<Key> root_;
};

}  // namespace platform::fake
