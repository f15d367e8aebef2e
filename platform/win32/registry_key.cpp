#include "platform/registry_key.h"

#include <utility>

#include "platform/win32/windows.h"

namespace platform {

namespace {

HKEY AsKey(void* native)
{
    return static_cast<HKEY>(native);
}

// Lists names one index at a time, growing the buffer when a name doesn't fit (value names reach
// 16,383 characters).
template <typename EnumerateOne>
std::vector<std::wstring> ListNames(EnumerateOne enumerateOne)
{
    std::vector<std::wstring> names;
    std::vector<wchar_t> buffer(256);
    DWORD index = 0;
    for (;;) {
        auto length = static_cast<DWORD>(buffer.size());
        const LSTATUS status = enumerateOne(index, buffer.data(), &length);
        if (status == ERROR_MORE_DATA && buffer.size() < 65536) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return names;
        }
        names.emplace_back(buffer.data(), length);
        ++index;
    }
}

}  // namespace

RegistryKey::~RegistryKey()
{
    Close();
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : native_(std::exchange(other.native_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    Close();
    native_ = std::exchange(other.native_, nullptr);
    return *this;
}

void RegistryKey::Close()
{
    if (native_ != nullptr) {
        RegCloseKey(AsKey(native_));
        native_ = nullptr;
    }
}

RegistryKey RegistryKey::Open(const std::wstring& path, RegistryAccess access, bool create)
{
    HKEY key = nullptr;
    const auto rights = static_cast<REGSAM>(access);
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                                    REG_OPTION_NON_VOLATILE, rights, nullptr, &key, nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, rights, &key);
    return status == ERROR_SUCCESS ? RegistryKey(key) : RegistryKey();
}

std::vector<std::wstring> RegistryKey::SubkeyNames() const
{
    return ListNames([this](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(AsKey(native_), index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::wstring> RegistryKey::ValueNames() const
{
    return ListNames([this](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumValueW(AsKey(native_), index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::optional<ValueInfo> RegistryKey::Describe(const std::wstring& name) const
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(AsKey(native_), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return ValueInfo{type, size};
}

ReadOutcome RegistryKey::Read(const std::wstring& name, ValueData& value) const
{
    value.bytes.resize(512);
    for (;;) {
        auto size = static_cast<DWORD>(value.bytes.size());
        DWORD type = 0;
        const LSTATUS status = RegQueryValueExW(AsKey(native_), name.c_str(), nullptr, &type,
                                                reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        if (status == ERROR_MORE_DATA) {
            value.bytes.resize(size);
            continue;
        }
        if (status == ERROR_FILE_NOT_FOUND) {
            return ReadOutcome::Missing;
        }
        if (status != ERROR_SUCCESS) {
            return ReadOutcome::Failed;
        }
        value.type = type;
        value.bytes.resize(size);
        return ReadOutcome::Read;
    }
}

bool RegistryKey::Write(const std::wstring& name, std::uint32_t type, const std::vector<std::byte>& bytes) const
{
    return RegSetValueExW(AsKey(native_), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

}  // namespace platform
