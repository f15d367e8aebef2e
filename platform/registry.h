#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_key.h"

namespace platform {

enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

using TStringList = std::vector<std::wstring>;

// A value listed together with its data, read as the registry class reads a value on its own.
class TRegistryValue {
public:
    explicit TRegistryValue(ListedValue value) : value_(std::move(value)) {}

    const std::wstring& Name() const { return value_.name; }
    TRegDataType Kind() const;     // as GetDataType tells it
    std::wstring Text() const;     // as ReadString reads it
    std::int32_t Integer() const;  // as ReadInteger reads it

private:
    ListedValue value_;
};

// A handle on the current user's part of the registry holding at most one open key, its current
// key. Lookups and listings report failure by their result; reads and writes of value data raise
// an ERegistryException naming the value.
class TRegistry {
public:
    explicit TRegistry(RegistryAccess access) : access_(access) {}

    // True when the key exists and can be opened for reading; the current key is unchanged.
    bool KeyExists(const std::wstring& path) const;
    // Makes the key current; false on failure, leaving no key open.
    bool OpenKey(const std::wstring& path, bool canCreate);
    // Like OpenKey without creating, but a registry link at `path` is neither followed nor made
    // current: false, as for a key that can't be opened.
    bool OpenKeyUnlessLink(const std::wstring& path);
    // True when OpenKey created the current key itself, which then holds no value yet.
    bool CreatedKey() const { return current_.WasCreated(); }

    TStringList GetKeyNames() const;
    TStringList GetValueNames() const;
    // The current key's values with their data, in registry order: one call per value, where
    // asking for its name, then its kind, then its data takes three.
    std::vector<TRegistryValue> GetValues() const;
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
    void WriteData(const std::wstring& name, std::uint32_t type, const std::vector<std::byte>& bytes);

    RegistryAccess access_;
    RegistryKey current_;
};

}  // namespace platform
