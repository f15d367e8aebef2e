#pragma once

// The framework-named types (TRegistry, TRegDataType, TStringList) are the facade the program logic
// reads like; RegistryAccess, RegistryValue and RegistryKey are our own primitives underneath.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

using TStringList = std::vector<std::wstring>;

// Access rights a key is opened with (the system's KEY_READ and KEY_ALL_ACCESS).
enum class RegistryAccess : std::uint32_t { KeyRead = 0x20019, KeyAllAccess = 0xF003F };

// Text as the registry stores it: UTF-16 little-endian, one code unit per wchar_t whatever its
// width, without a terminating NUL. The one place text becomes registry bytes.
std::vector<std::byte> Utf16Bytes(std::wstring_view text);

// A value as the registry stores it, read the way the registry class reads a value on its own.
struct RegistryValue {
    // The registry's own data types.
    static constexpr std::uint32_t kNone = 0;            // REG_NONE
    static constexpr std::uint32_t kText = 1;            // REG_SZ
    static constexpr std::uint32_t kExpandableText = 2;  // REG_EXPAND_SZ
    static constexpr std::uint32_t kBinary = 3;          // REG_BINARY
    static constexpr std::uint32_t kDword = 4;           // REG_DWORD
    static constexpr std::uint32_t kLink = 6;            // REG_LINK
    static constexpr std::uint32_t kMultiText = 7;       // REG_MULTI_SZ
    static constexpr std::uint32_t kQword = 11;          // REG_QWORD

    // The values the registry class writes: text with its terminating NUL, a number in four bytes,
    // low byte first.
    static RegistryValue String(std::wstring name, std::wstring_view text);
    static RegistryValue ExpandString(std::wstring name, std::wstring_view text);
    static RegistryValue Dword(std::wstring name, std::uint32_t number);

    std::wstring name;
    std::uint32_t type = kNone;
    std::vector<std::byte> bytes;

    TRegDataType Kind() const;     // as GetDataType tells it
    std::wstring Text() const;     // as ReadString reads it
    std::int32_t Integer() const;  // as ReadInteger reads it
};

// One open key of the current user's part of the registry, closed by its owner; or none.
class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;

    // Opens a key by its path below the current user's root; with `create`, every missing key
    // along the path is created. The result isn't open when that fails.
    [[nodiscard]] static RegistryKey Open(const std::wstring& path, RegistryAccess access, bool create);
    // Opens an existing key like Open, except that a registry link at the end of the path is neither
    // followed nor opened: the result isn't open then.
    [[nodiscard]] static RegistryKey OpenUnlessLink(const std::wstring& path, RegistryAccess access);
    // Opens the key at `path` below `base` (below the current user's root without one), creating
    // every missing key along it. A registry link at the end of the path is opened as itself, not
    // followed: IsLink tells. Links before it are followed.
    [[nodiscard]] static RegistryKey CreateAsItself(const RegistryKey* base, const std::wstring& path,
                                                    RegistryAccess access);

    bool IsOpen() const { return state_ != nullptr; }
    // True when Open created the key itself, which then holds nothing yet.
    bool WasCreated() const { return wasCreated_; }
    // True when the key is a registry link, opened as itself.
    bool IsLink() const;

    // Direct subkeys and value names in registry order; an unnamed default value, when set, is
    // listed under the empty name. Empty when the key can't be listed.
    std::vector<std::wstring> SubkeyNames() const;
    std::vector<std::wstring> ValueNames() const;
    // Every value with its data, each read by the same call that lists it.
    std::vector<RegistryValue> Values() const;

    // The value of that name whatever its size; none when it is missing or can't be read.
    std::optional<RegistryValue> Read(const std::wstring& name) const;
    [[nodiscard]] bool Write(const RegistryValue& value) const;

private:
    struct State;  // each implementation's own
    RegistryKey(std::unique_ptr<State> state, bool wasCreated);

    std::unique_ptr<State> state_;
    bool wasCreated_ = false;
};

// A handle on the current user's part of the registry holding at most one open key, its current
// key. Lookups and listings report failure by their result; reads and writes of value data raise
// an ERegistryException naming the value.
class TRegistry {
public:
    explicit TRegistry(RegistryAccess access) : access_(access) {}

    // True when the key exists and can be opened for reading; the current key is unchanged.
    [[nodiscard]] bool KeyExists(const std::wstring& path) const;
    // Makes the key current; false on failure, leaving no key open.
    [[nodiscard]] bool OpenKey(const std::wstring& path, bool canCreate);
    // Like OpenKey without creating, but a registry link at `path` is neither followed nor made
    // current: false, as for a key that can't be opened.
    [[nodiscard]] bool OpenKeyUnlessLink(const std::wstring& path);
    // Like OpenKey creating missing keys, but a registry link at the end of the path is opened as
    // itself, not followed: CurrentKeyIsLink tells. With `base`, the path lies below base's current key.
    [[nodiscard]] bool CreateKeyAsItself(const std::wstring& path);
    [[nodiscard]] bool CreateKeyAsItself(const TRegistry& base, const std::wstring& path);
    // True when OpenKey created the current key itself, which then holds no value yet.
    bool CreatedKey() const { return current_.WasCreated(); }
    bool CurrentKeyIsLink() const { return current_.IsOpen() && current_.IsLink(); }

    TStringList GetKeyNames() const;
    TStringList GetValueNames() const;
    // The current key's values with their data, in registry order: one call per value, where
    // asking for its name, then its kind, then its data takes three.
    std::vector<RegistryValue> GetValues() const;
    TRegDataType GetDataType(const std::wstring& name) const;
    bool ValueExists(const std::wstring& name) const;

    // Text of a plain or expandable string up to its first NUL; empty for a missing value or with
    // no open key.
    std::wstring ReadString(const std::wstring& name) const;
    std::int32_t ReadInteger(const std::wstring& name) const;

    void WriteString(const std::wstring& name, const std::wstring& value);
    void WriteExpandString(const std::wstring& name, const std::wstring& value);
    void WriteInteger(const std::wstring& name, std::int32_t value);

private:
    void WriteData(const RegistryValue& value);

    RegistryAccess access_;
    RegistryKey current_;
};

}  // namespace platform
