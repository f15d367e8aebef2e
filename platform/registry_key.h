#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The registry's own data types, as stored.
namespace registry_type {
inline constexpr std::uint32_t kText = 1;            // REG_SZ
inline constexpr std::uint32_t kExpandableText = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kBinary = 3;          // REG_BINARY
inline constexpr std::uint32_t kDword = 4;           // REG_DWORD
}  // namespace registry_type

// Access rights a key is opened with (the system's KEY_READ and KEY_ALL_ACCESS).
enum class RegistryAccess : std::uint32_t { KeyRead = 0x20019, KeyAllAccess = 0xF003F };

struct ValueInfo {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
};

struct ValueData {
    std::uint32_t type = 0;
    std::vector<std::byte> bytes;
};

struct ListedValue {
    std::wstring name;
    ValueData data;
};

enum class ReadOutcome { Read, Missing, Failed };

// One open key of the current user's part of the registry, closed by its owner.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens a key by its path below the current user's root; with `create`, every missing key
    // along the path is created. The result isn't open when that fails.
    static RegistryKey Open(const std::wstring& path, RegistryAccess access, bool create);
    // Opens an existing key like Open, except that a registry link at the end of the path is neither
    // followed nor opened: the result isn't open then.
    static RegistryKey OpenUnlessLink(const std::wstring& path, RegistryAccess access);

    bool IsOpen() const { return native_ != nullptr; }
    // True when Open created the key itself, which then holds nothing yet.
    bool WasCreated() const { return wasCreated_; }

    // Direct subkeys and value names in registry order; an unnamed default value, when set, is
    // listed under the empty name. Empty when the key can't be listed.
    std::vector<std::wstring> SubkeyNames() const;
    std::vector<std::wstring> ValueNames() const;
    // Every value with its data, each read by the same call that lists it.
    std::vector<ListedValue> Values() const;

    // Type and size of a value's data; none when it can't be queried.
    std::optional<ValueInfo> Describe(const std::wstring& name) const;
    // Reads a value's data whatever its size; `value` is only meaningful when it was read.
    ReadOutcome Read(const std::wstring& name, ValueData& value) const;
    bool Write(const std::wstring& name, std::uint32_t type, const std::vector<std::byte>& bytes) const;

private:
    RegistryKey(void* native, bool wasCreated) : native_(native), wasCreated_(wasCreated) {}
    void Close();

    void* native_ = nullptr;
    bool wasCreated_ = false;
};

}  // namespace platform
