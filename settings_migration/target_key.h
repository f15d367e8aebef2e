#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace settings_migration {

// A key of the current edition's tree, which the values of one source key are carried into. It is
// opened when a value that passed the exclusion test first asks for it, every missing key along its
// path being created; what it held then is listed once, so that each value's no-overwrite test needs
// no call to the registry.
//
// Nothing is written through a registry link: a key that is one, or lies below one (the current
// edition's key included), takes no value, so that nothing outside the current edition's own tree
// is ever written.
class TargetKey {
public:
    // The current edition's own key, at `path` below the current user's root.
    explicit TargetKey(const std::wstring& path);
    // The subkey `name` of `parent`, which must outlive it.
    TargetKey(TargetKey& parent, const std::wstring& name);
    TargetKey(const TargetKey&) = delete;
    TargetKey& operator=(const TargetKey&) = delete;

    // Opens or creates the key, once; the keys above it first where need be.
    void Open();
    // Once opened: true when the key, or one it lies below, is a registry link.
    bool IsLinkOrBelowOne() const { return state_ == State::Link; }
    // Once opened: true when the key already held a value of that name, whatever its letter case.
    bool Holds(const std::wstring& name) const;
    // Stores the value. A key the registry refused to open or create takes none: the write due there
    // fails as a refused write does.
    void Write(const platform::RegistryValue& value);

private:
    enum class State { NotOpened, Open, Refused, Link };

    // Opens the key, without listing what it holds.
    void Reach();
    TargetKey* NearestOpenedAncestor();
    // The key's path below an ancestor's.
    std::wstring PathBelow(const TargetKey& ancestor) const;
    // Opens the key by its `path` below `base`, which this run created or not.
    void OpenBelow(const platform::RegistryKey& base, const std::wstring& path, bool baseCreatedByRun);
    void ListHeldNames();

    TargetKey* parent_ = nullptr;
    std::wstring path_;
    platform::RegistryKey key_;
    State state_ = State::NotOpened;
    // Created by this run, like every key below it, of which none can be a link.
    bool createdByRun_ = false;
    bool namesListed_ = false;
    std::vector<std::wstring> heldNames_;  // in the registry's name order
};

}  // namespace settings_migration
