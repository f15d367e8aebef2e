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

#include "platform/exception.h"
#include "platform/text.h"

namespace platform {

enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

using TStringList = std::vector<std::wstring>;

// Access rights a key is opened with (the system's KEY_READ and KEY_ALL_ACCESS).
enum class RegistryAccess : std::uint32_t { KeyRead = 0x20019, KeyAllAccess = 0xF003F };

// How a key is opened: whether missing keys along the path are created, and whether a registry link
// at the path's end is followed or opened as itself (links before it are always followed).
enum class IfMissing { Fail, Create };
enum class LinkAtEnd { Follow, OpenAsItself };

// The longest path the registry takes in one call, in UTF-16 code units: it would cut a longer one
// short and reach another key.
inline constexpr std::size_t kLongestKeyPath = 32766;

inline bool FitsKeyPathLimit(const std::wstring& path)
{
    return Utf16Length(path) <= kLongestKeyPath;
}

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

    // The framework's kind of the value, as its registry class tells it.
    TRegDataType Kind() const;
    // A plain or expandable string's text up to its first NUL, unexpanded.
    std::wstring Text() const;
    // The signed 32-bit integer of a four-byte REG_DWORD.
    std::int32_t Integer() const;
};

// One open key of the current user's part of the registry, closed by its owner; or none.
class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;

    // The current user's root, HKEY_CURRENT_USER, the base of every path the programs open.
    [[nodiscard]] static RegistryKey CurrentUser();
    // The one way a key is opened: by its path below `base`'s key, the path no longer than
    // kLongestKeyPath. The result isn't open when that fails. A key to be opened as itself is created
    // only once an open call found it missing: the create call may follow a link at the path's end
    // whatever it is asked, as opening a link as itself is promised for the open call alone.
    [[nodiscard]] static RegistryKey Open(const RegistryKey& base, const std::wstring& path, RegistryAccess access,
                                          IfMissing ifMissing, LinkAtEnd linkAtEnd);

    bool IsOpen() const { return state_ != nullptr; }
    // True when Open created the key itself, which then holds nothing yet.
    bool WasCreated() const { return wasCreated_; }
    // True when the key is a registry link, opened as itself.
    bool IsLink() const { return isLink_; }

    // Direct subkeys and value names in registry order; an unnamed default value, when set, is
    // listed under the empty name. Empty when the key can't be listed.
    std::vector<std::wstring> SubkeyNames() const;
    std::vector<std::wstring> ValueNames() const;
    // Every value with its data, each read by the same call that lists it.
    std::vector<RegistryValue> Values() const;

    [[nodiscard]] bool Write(const RegistryValue& value) const;

private:
    struct State;  // each implementation's own
    RegistryKey(std::unique_ptr<State> state, bool wasCreated, bool isLink);

    // Each implementation's two calls: opening a key that exists, `missing` telling whether it
    // failed for want of the key; and creating a key, or opening it when it exists, a link at the
    // path's end followed.
    static RegistryKey OpenExisting(const RegistryKey& base, const std::wstring& path, RegistryAccess access,
                                    LinkAtEnd linkAtEnd, bool& missing);
    static RegistryKey CreateOrOpen(const RegistryKey& base, const std::wstring& path, RegistryAccess access);

    std::unique_ptr<State> state_;
    bool wasCreated_ = false;
    bool isLink_ = false;
};

// The error of a write the registry refused, naming the value.
ERegistryException WriteRefused(const std::wstring& valueName);

// A handle on the current user's part of the registry holding at most one open key, its current
// key, for reading. Lookups and listings report failure by their result.
class TRegistry {
public:
    explicit TRegistry(RegistryAccess access) : access_(access) {}

    // True when the key exists and can be opened for reading; the current key is unchanged.
    [[nodiscard]] bool KeyExists(const std::wstring& path) const;
    // Makes the key at `path` current: below the current user's root, or below `base`'s current key.
    // False on failure, leaving no key open; a trailing backslash is accepted.
    [[nodiscard]] bool OpenKey(const std::wstring& path, IfMissing ifMissing, LinkAtEnd linkAtEnd);
    [[nodiscard]] bool OpenKey(const TRegistry& base, const std::wstring& path, IfMissing ifMissing,
                               LinkAtEnd linkAtEnd);
    // True when the current key is a registry link, opened as itself.
    bool CurrentKeyIsLink() const { return current_.IsOpen() && current_.IsLink(); }

    TStringList GetKeyNames() const;
    // The current key's values with their data, in registry order: one call per value, where
    // asking for its name, then its kind, then its data takes three.
    std::vector<RegistryValue> GetValues() const;

private:
    RegistryAccess access_;
    RegistryKey current_;
};

}  // namespace platform
