#include "platform/registry_key.h"

#include <algorithm>
#include <utility>

#include "platform/win32/windows.h"

namespace platform {

namespace {

// 16,383 characters and the terminating NUL.
constexpr std::size_t kLongestValueName = 16384;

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

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : native_(std::exchange(other.native_, nullptr)), wasCreated_(other.wasCreated_)
{
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    Close();
    native_ = std::exchange(other.native_, nullptr);
    wasCreated_ = other.wasCreated_;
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
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    const auto rights = static_cast<REGSAM>(access);
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                                    REG_OPTION_NON_VOLATILE, rights, nullptr, &key, &disposition)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, rights, &key);
    return status == ERROR_SUCCESS ? RegistryKey(key, disposition == REG_CREATED_NEW_KEY) : RegistryKey();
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

std::vector<ListedValue> RegistryKey::Values() const
{
    // Sized from the key's own figures, so that one call per value reads it whole; a value that
    // grew since is read again in a larger buffer.
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD largestData = 0;
    if (RegQueryInfoKeyW(AsKey(native_), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &largestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<ListedValue> values;
    values.reserve(count);
    std::vector<wchar_t> name(longestName + 1);
    std::vector<std::byte> data(largestData);
    for (DWORD index = 0; index < count;) {
        auto nameLength = static_cast<DWORD>(name.size());
        auto size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LSTATUS status = RegEnumValueW(AsKey(native_), index, name.data(), &nameLength, nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &size);
        if (status == ERROR_MORE_DATA && (size > data.size() || name.size() < kLongestValueName)) {
            name.resize(kLongestValueName);
            data.resize(std::max<std::size_t>(size, data.size()));
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        values.push_back({std::wstring(name.data(), nameLength), {type, {data.data(), data.data() + size}}});
        ++index;
    }
    return values;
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
