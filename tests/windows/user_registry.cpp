#include "tests/windows/user_registry.h"

#include <algorithm>
#include <sddl.h>
#include <span>
#include <utility>

#include <gtest/gtest.h>

#include "tests/registry_value_text.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"

namespace windows_tests::registry {

namespace {

// The current user's key as the registry names it in full: \REGISTRY\USER\<the user's SID>.
std::wstring UserKeyName()
{
    UniqueObject token;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()));
    std::vector<BYTE> user(512);
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token.Get(), TokenUser, user.data(), static_cast<DWORD>(user.size()), &size));
    UniqueLocalText sid;
    EXPECT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, sid.Put()));
    return L"\\REGISTRY\\USER\\" + std::wstring(sid.IsValid() ? sid.Get() : L"");
}

// The key at `path`, created when missing with `options` (volatile, a link, ...); none when it can't be.
UniqueKey CreateWith(const std::wstring& path, DWORD options, REGSAM access)
{
    UniqueKey created;
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, options, access, nullptr, created.Put(), nullptr),
        ERROR_SUCCESS)
        << Utf8(path);
    return created;
}

// A key opened as itself: a registry link is opened, not followed. None when it can't be opened.
UniqueKey OpenAsItself(HKEY parent, const std::wstring& name, REGSAM access)
{
    UniqueKey opened;
    RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, access, opened.Put());
    return opened;
}

std::vector<std::wstring> SubkeyNames(const UniqueKey& key)
{
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            return names;
        }
        names.emplace_back(name, length);
    }
}

bool LessIgnoringCase(const std::wstring& left, const std::wstring& right)
{
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_LESS_THAN;
}

void AppendValues(const UniqueKey& key, std::vector<std::wstring>& lines)
{
    std::vector<std::pair<std::wstring, std::wstring>> values;
    std::vector<wchar_t> name(32768);
    std::string data(1 << 16, '\0');
    for (DWORD index = 0;; ++index) {
        auto nameLength = static_cast<DWORD>(name.size());
        auto dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LSTATUS status = RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type,
                                       reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (status == ERROR_MORE_DATA) {
            data.resize(dataSize);
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        const std::wstring valueName(name.data(), nameLength);
        const auto bytes = std::as_bytes(std::span(data.data(), dataSize));
        values.emplace_back(valueName, valueName + L" = " + tests::RegistryValueText(type, bytes));
    }
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
    for (const auto& value : values) {
        lines.push_back(value.second);
    }
}

}  // namespace

void DeleteTree(const std::wstring& path)
{
    // Each key is opened as itself and deleted through its handle, deeper levels first: deleting by
    // name would follow a link and delete what it leads to. Without recursion, any depth goes.
    using DeleteKeyFunction = LONG(NTAPI*)(HANDLE key);
    static const auto deleteKey = reinterpret_cast<DeleteKeyFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    std::vector<UniqueKey> keys;
    if (UniqueKey key = OpenAsItself(HKEY_CURRENT_USER, path, KEY_READ | DELETE); key.IsValid()) {
        keys.push_back(std::move(key));
    }
    for (std::size_t at = 0; at < keys.size(); ++at) {
        for (const std::wstring& name : SubkeyNames(keys[at])) {
            if (UniqueKey subkey = OpenAsItself(keys[at].Get(), name, KEY_READ | DELETE); subkey.IsValid()) {
                keys.push_back(std::move(subkey));
            }
        }
    }
    while (!keys.empty()) {
        EXPECT_EQ(deleteKey(keys.back().Get()), 0);
        keys.pop_back();
    }
}

void CreateKey(const std::wstring& path)
{
    CreateWith(path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS);
}

void CreateLink(const std::wstring& path, const std::wstring& target)
{
    const UniqueKey key = CreateWith(path, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK);
    if (!key.IsValid()) {
        return;  // already reported
    }
    // A link holds the full name of the key it leads to, as the registry itself names keys.
    const std::wstring relative = target.back() == L'\\' ? target.substr(0, target.size() - 1) : target;
    const std::vector<std::byte> fullName = tests::Utf16Bytes(UserKeyName() + L"\\" + relative);
    EXPECT_EQ(RegSetValueExW(key.Get(), L"SymbolicLinkValue", 0, REG_LINK,
                             reinterpret_cast<const BYTE*>(fullName.data()), static_cast<DWORD>(fullName.size())),
              ERROR_SUCCESS)
        << Utf8(path);
}

void CreateVolatileKey(const std::wstring& path)
{
    CreateWith(path, REG_OPTION_VOLATILE, KEY_ALL_ACCESS);
}

void SetValue(const std::wstring& path, const platform::RegistryValue& value)
{
    // One level at a time, each below its parent: the registry takes no path past 32,766 characters
    // in one call, and a test tree may run deeper.
    UniqueKey key;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find(L'\\', start), path.size());
        UniqueKey level;
        EXPECT_EQ(
            RegCreateKeyExW(key.IsValid() ? key.Get() : HKEY_CURRENT_USER, path.substr(start, end - start).c_str(), 0,
                            nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, level.Put(), nullptr),
            ERROR_SUCCESS)
            << Utf8(path.substr(0, end));
        if (!level.IsValid()) {
            return;  // already reported
        }
        key = std::move(level);
        start = end + 1;
    }
    EXPECT_EQ(RegSetValueExW(key.Get(), value.name.c_str(), 0, value.type,
                             reinterpret_cast<const BYTE*>(value.bytes.data()), static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS)
        << Utf8(value.name);
}

std::vector<std::wstring> Tree(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    // The keys still to write out, the next one last. Without recursion, a tree of any depth is read,
    // such as the one a walk that followed a link leaves behind.
    std::vector<std::pair<UniqueKey, std::wstring>> pending;
    if (UniqueKey key = OpenAsItself(HKEY_CURRENT_USER, path, KEY_READ); key.IsValid()) {
        pending.emplace_back(std::move(key), L"");
    }
    while (!pending.empty()) {
        const auto [key, keyPath] = std::move(pending.back());
        pending.pop_back();
        lines.push_back(L"[" + keyPath + L"]");
        AppendValues(key, lines);
        std::vector<std::wstring> subkeys = SubkeyNames(key);
        std::sort(subkeys.begin(), subkeys.end(), LessIgnoringCase);
        for (auto subkeyName = subkeys.rbegin(); subkeyName != subkeys.rend(); ++subkeyName) {
            if (UniqueKey subkey = OpenAsItself(key.Get(), *subkeyName, KEY_READ); subkey.IsValid()) {
                pending.emplace_back(std::move(subkey), keyPath.empty() ? *subkeyName : keyPath + L"\\" + *subkeyName);
            }
        }
    }
    return lines;
}

}  // namespace windows_tests::registry
