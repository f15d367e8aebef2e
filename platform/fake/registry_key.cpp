#include "platform/fake/fake_world.h"
#include "platform/registry.h"

namespace platform {

struct RegistryKey::State {
    std::shared_ptr<fake::Key> key;
    RegistryAccess access;
    std::wstring path;
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&& other) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept = default;

RegistryKey::RegistryKey(std::unique_ptr<State> state, bool wasCreated)
    : state_(std::move(state)), wasCreated_(wasCreated)
{
}

RegistryKey RegistryKey::Open(const std::wstring& path, RegistryAccess access, bool create)
{
    bool created = false;
    std::shared_ptr<fake::Key> key = fake::TheWorld().registry.Reach(nullptr, path, create, true, created);
    return key == nullptr ? RegistryKey() : RegistryKey(std::make_unique<State>(State{key, access, path}), created);
}

RegistryKey RegistryKey::OpenUnlessLink(const std::wstring& path, RegistryAccess access)
{
    bool created = false;
    std::shared_ptr<fake::Key> key = fake::TheWorld().registry.Reach(nullptr, path, false, false, created);
    if (key == nullptr || !key->linkTarget.empty()) {
        return RegistryKey();
    }
    return RegistryKey(std::make_unique<State>(State{key, access, path}), false);
}

RegistryKey RegistryKey::CreateAsItself(const RegistryKey* base, const std::wstring& path, RegistryAccess access)
{
    bool created = false;
    std::shared_ptr<fake::Key> key =
        fake::TheWorld().registry.Reach(base != nullptr ? base->state_->key : nullptr, path, true, false, created);
    if (key == nullptr) {
        return RegistryKey();
    }
    const std::wstring fullPath = base != nullptr ? base->state_->path + L"\\" + path : path;
    return RegistryKey(std::make_unique<State>(State{key, access, fullPath}), created);
}

bool RegistryKey::IsLink() const
{
    return !state_->key->linkTarget.empty();
}

std::vector<std::wstring> RegistryKey::SubkeyNames() const
{
    std::vector<std::wstring> names;
    if (!state_->key->deleted) {
        for (const auto& subkey : state_->key->subkeys) {
            names.push_back(subkey->name);
        }
    }
    if (const auto& hook = fake::TheWorld().registry.afterSubkeysListed) {
        hook(state_->path);
    }
    return names;
}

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
    return state_->key->deleted ? std::vector<RegistryValue>{} : state_->key->values;
}

std::optional<RegistryValue> RegistryKey::Read(const std::wstring& name) const
{
    const RegistryValue* stored = state_->key->deleted ? nullptr : state_->key->FindValue(name);
    return stored == nullptr ? std::nullopt : std::optional(*stored);
}

bool RegistryKey::Write(const RegistryValue& value) const
{
    fake::Key& key = *state_->key;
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
