#include "platform/registry_key.h"

#include "platform/fake/fake_world.h"

namespace platform {

namespace {

struct Handle {
    std::shared_ptr<fake::Key> key;
    RegistryAccess access;
    std::wstring path;
};

Handle& AsHandle(void* native)
{
    return *static_cast<Handle*>(native);
}

}  // namespace

void RegistryKey::Close()
{
    delete static_cast<Handle*>(native_);
    native_ = nullptr;
}

RegistryKey RegistryKey::Open(const std::wstring& path, RegistryAccess access, bool create)
{
    bool created = false;
    std::shared_ptr<fake::Key> key = fake::TheWorld().registry.Reach(path, create, true, created);
    return key == nullptr ? RegistryKey() : RegistryKey(new Handle{key, access, path}, created);
}

RegistryKey RegistryKey::OpenUnlessLink(const std::wstring& path, RegistryAccess access)
{
    bool created = false;
    std::shared_ptr<fake::Key> key = fake::TheWorld().registry.Reach(path, false, false, created);
    if (key == nullptr || !key->linkTarget.empty()) {
        return RegistryKey();
    }
    return RegistryKey(new Handle{key, access, path}, false);
}

std::vector<std::wstring> RegistryKey::SubkeyNames() const
{
    std::vector<std::wstring> names;
    const Handle& handle = AsHandle(native_);
    if (!handle.key->deleted) {
        for (const auto& subkey : handle.key->subkeys) {
            names.push_back(subkey->name);
        }
    }
    if (const auto& hook = fake::TheWorld().registry.afterSubkeysListed) {
        hook(handle.path);
    }
    return names;
}

std::vector<std::wstring> RegistryKey::ValueNames() const
{
    std::vector<std::wstring> names;
    const Handle& handle = AsHandle(native_);
    if (!handle.key->deleted) {
        for (const auto& value : handle.key->values) {
            names.push_back(value.name);
        }
    }
    return names;
}

std::vector<ListedValue> RegistryKey::Values() const
{
    std::vector<ListedValue> values;
    const Handle& handle = AsHandle(native_);
    if (!handle.key->deleted) {
        for (const auto& value : handle.key->values) {
            values.push_back({value.name, {value.type, value.bytes}});
        }
    }
    return values;
}

std::optional<ValueInfo> RegistryKey::Describe(const std::wstring& name) const
{
    const Handle& handle = AsHandle(native_);
    const fake::Key::Value* value = handle.key->deleted ? nullptr : handle.key->FindValue(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return ValueInfo{value->type, static_cast<std::uint32_t>(value->bytes.size())};
}

ReadOutcome RegistryKey::Read(const std::wstring& name, ValueData& value) const
{
    const Handle& handle = AsHandle(native_);
    if (handle.key->deleted) {
        return ReadOutcome::Failed;
    }
    const fake::Key::Value* stored = handle.key->FindValue(name);
    if (stored == nullptr) {
        return ReadOutcome::Missing;
    }
    value.type = stored->type;
    value.bytes = stored->bytes;
    return ReadOutcome::Read;
}

bool RegistryKey::Write(const std::wstring& name, std::uint32_t type, const std::vector<std::byte>& bytes) const
{
    const Handle& handle = AsHandle(native_);
    if (handle.key->deleted || handle.access != RegistryAccess::KeyAllAccess || !handle.key->acceptsWrites) {
        return false;
    }
    if (fake::Key::Value* stored = handle.key->FindValue(name)) {
        stored->type = type;
        stored->bytes = bytes;
    } else {
        handle.key->values.push_back({name, type, bytes});
    }
    return true;
}

}  // namespace platform
