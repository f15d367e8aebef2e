#include <algorithm>
#include <cstring>

#include "platform/registry.h"
#include "platform/value_listing.h"
#include "platform/win32/unique_handle.h"

namespace platform {

static_assert(static_cast<REGSAM>(RegistryAccess::KeyRead) == KEY_READ);
static_assert(static_cast<REGSAM>(RegistryAccess::KeyAllAccess) == KEY_ALL_ACCESS);
static_assert(RegistryValue::kText == REG_SZ);
static_assert(RegistryValue::kExpandableText == REG_EXPAND_SZ);
static_assert(RegistryValue::kBinary == REG_BINARY);
static_assert(RegistryValue::kDword == REG_DWORD);

namespace {

// What one query tells of a key: how many subkeys and values it has and how large their names and
// data run, so that the listings need no call past their last item and read each in one call.
struct Figures {
    DWORD subkeys = 0;
    DWORD longestSubkeyName = 0;
    DWORD values = 0;
    DWORD longestValueName = 0;
    DWORD largestData = 0;
};

// Lists `count` names one index at a time; a name that grew since the key was measured is read
// again in the largest buffer a name can need.
template <typename EnumerateOne>
std::vector<std::wstring> ListNames(DWORD count, DWORD longest, EnumerateOne enumerateOne)
{
    std::vector<std::wstring> names;
    names.reserve(count);
    std::vector<wchar_t> buffer(longest + 1);
    for (DWORD index = 0; index < count;) {
        auto length = static_cast<DWORD>(buffer.size());
        const LSTATUS status = enumerateOne(index, buffer.data(), &length);
        if (status == ERROR_MORE_DATA && buffer.size() < kLongestValueName) {
            buffer.resize(kLongestValueName);
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(buffer.data(), length);
        ++index;
    }
    return names;
}

// The registry's full name of an open key (\REGISTRY\USER\...), which only the system's native
// layer tells; empty when it can't.
std::wstring FullName(HKEY key)
{
    using QueryKey = LONG(NTAPI*)(HANDLE key, ULONG informationClass, void* information, ULONG size, ULONG* needed);
    static const auto queryKey = reinterpret_cast<QueryKey>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    constexpr ULONG kKeyNameInformation = 3;
    constexpr auto kBufferOverflow = static_cast<LONG>(0x80000005);
    constexpr auto kBufferTooSmall = static_cast<LONG>(0xC0000023);
    if (queryKey == nullptr) {
        return L"";
    }
    // The name's length in bytes, then the name.
    std::vector<std::byte> information(512);
    for (;;) {
        ULONG needed = 0;
        const LONG status =
            queryKey(key, kKeyNameInformation, information.data(), static_cast<ULONG>(information.size()), &needed);
        if ((status == kBufferOverflow || status == kBufferTooSmall) && needed > information.size()) {
            information.resize(needed);
            continue;
        }
        if (status != 0) {
            return L"";
        }
        ULONG nameBytes = 0;
        std::memcpy(&nameBytes, information.data(), sizeof nameBytes);
        nameBytes = std::min<ULONG>(nameBytes, static_cast<ULONG>(information.size() - sizeof nameBytes));
        return std::wstring(reinterpret_cast<const wchar_t*>(information.data() + sizeof nameBytes),
                            nameBytes / sizeof(wchar_t));
    }
}

}  // namespace

struct RegistryKey::State {
    // The key's handle: `owned`'s, or a root the system keeps open and closes itself.
    HKEY key = nullptr;
    win32::UniqueKey owned;
    std::optional<Figures> figures;  // asked for once, for all the listings of the key

    std::optional<Figures> Measure()
    {
        if (!figures) {
            Figures measured;
            if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &measured.subkeys, &measured.longestSubkeyName,
                                 nullptr, &measured.values, &measured.longestValueName, &measured.largestData, nullptr,
                                 nullptr) == ERROR_SUCCESS) {
                figures = measured;
            }
        }
        return figures;
    }

    // Opened as itself, a key showing what a registry link shows: no subkey, and one value, its
    // SymbolicLinkValue of the link kind. A real key may hold just the same. The figures rule out
    // every other key, so that an ordinary key costs no call of its own.
    bool LooksLikeLink()
    {
        static constexpr wchar_t kLinkValue[] = L"SymbolicLinkValue";
        const auto measured = Measure();
        DWORD type = 0;
        return measured && measured->subkeys == 0 && measured->values == 1 &&
               measured->longestValueName == std::size(kLinkValue) - 1 &&
               RegQueryValueExW(key, kLinkValue, nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS && type == REG_LINK;
    }

    // Opened as itself from `base` by `path`, a link leads nowhere; what is left is to tell it from a
    // real key holding the same. Only a link leads elsewhere when followed, or nowhere at all: to a
    // missing key, or round to itself.
    bool IsLink(HKEY base, const std::wstring& path)
    {
        if (!LooksLikeLink()) {
            return false;
        }
        win32::UniqueKey followed;
        return RegOpenKeyExW(base, path.c_str(), 0, KEY_READ, followed.Put()) != ERROR_SUCCESS ||
               FullName(followed.Get()) != FullName(key);
    }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&& other) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept = default;

RegistryKey::RegistryKey(std::unique_ptr<State> state, bool wasCreated, bool isLink)
    : state_(std::move(state)), wasCreated_(wasCreated), isLink_(isLink)
{
}

RegistryKey RegistryKey::CurrentUser()
{
    auto state = std::make_unique<State>();
    state->key = HKEY_CURRENT_USER;
    return RegistryKey(std::move(state), false, false);
}

RegistryKey RegistryKey::OpenExisting(const RegistryKey& base, const std::wstring& path, RegistryAccess access,
                                      LinkAtEnd linkAtEnd, bool& missing)
{
    auto state = std::make_unique<State>();
    const HKEY from = base.state_->key;
    const DWORD asItself = linkAtEnd == LinkAtEnd::OpenAsItself ? REG_OPTION_OPEN_LINK : 0;
    const LSTATUS status = RegOpenKeyExW(from, path.c_str(), asItself, static_cast<REGSAM>(access), state->owned.Put());
    missing = status == ERROR_FILE_NOT_FOUND;
    if (status != ERROR_SUCCESS) {
        return RegistryKey();
    }
    state->key = state->owned.Get();
    const bool isLink = asItself != 0 && state->IsLink(from, path);
    return RegistryKey(std::move(state), false, isLink);
}

RegistryKey RegistryKey::CreateOrOpen(const RegistryKey& base, const std::wstring& path, RegistryAccess access)
{
    auto state = std::make_unique<State>();
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (RegCreateKeyExW(base.state_->key, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        static_cast<REGSAM>(access), nullptr, state->owned.Put(), &disposition) != ERROR_SUCCESS) {
        return RegistryKey();
    }
    state->key = state->owned.Get();
    return RegistryKey(std::move(state), disposition == REG_CREATED_NEW_KEY, false);
}

std::vector<std::wstring> RegistryKey::SubkeyNames() const
{
    const auto figures = state_->Measure();
    if (!figures) {
        return {};
    }
    const HKEY key = state_->key;
    return ListNames(figures->subkeys, figures->longestSubkeyName, [key](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::wstring> RegistryKey::ValueNames() const
{
    const auto figures = state_->Measure();
    if (!figures) {
        return {};
    }
    const HKEY key = state_->key;
    return ListNames(figures->values, figures->longestValueName, [key](DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<RegistryValue> RegistryKey::Values() const
{
    const auto figures = state_->Measure();
    if (!figures) {
        return {};
    }
    const HKEY key = state_->key;
    return ListValues(figures->values, figures->longestValueName, figures->largestData,
                      [key](std::uint32_t index, wchar_t* name, std::uint32_t& nameLength, std::uint32_t& type,
                            std::byte* data, std::uint32_t& size) {
                          DWORD nameUnits = nameLength, dataType = 0, dataSize = size;
                          const LSTATUS status = RegEnumValueW(key, index, name, &nameUnits, nullptr, &dataType,
                                                               reinterpret_cast<BYTE*>(data), &dataSize);
                          nameLength = nameUnits;
                          type = dataType;
                          size = dataSize;
                          return status == ERROR_SUCCESS     ? ListingStatus::Listed
                                 : status == ERROR_MORE_DATA ? ListingStatus::MoreData
                                                             : ListingStatus::Failed;
                      });
}

bool RegistryKey::Write(const RegistryValue& value) const
{
    return RegSetValueExW(state_->key, value.name.c_str(), 0, value.type,
                          reinterpret_cast<const BYTE*>(value.bytes.data()),
                          static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS;
}

}  // namespace platform
