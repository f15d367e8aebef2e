#include "platform/registry.h"

#include "platform/exception.h"
#include "platform/path_forms.h"
#include "platform/text.h"

namespace platform {

namespace {

const wchar_t kReadFailed[] = L"Echec à l'obtention des données pour '%s'";
const wchar_t kWrongType[] = L"Type de données incorrect pour '%s'";
const wchar_t kWriteFailed[] = L"Echec à la définition des données pour '%s'";

// Registry text is UTF-16LE as stored, which may lack its terminating NUL, hold NULs inside or
// have an odd number of bytes: what stands before the first NUL is the text, a lone last byte is
// dropped.
std::wstring TextBeforeFirstNul(const std::vector<std::byte>& bytes)
{
    std::wstring text;
    // Testing `at + 1` keeps both bytes inside the buffer: with five bytes the loop reads the
    // pairs at 0 and 2 and leaves the fifth.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto unit =
            static_cast<wchar_t>(std::to_integer<unsigned>(bytes[at]) | std::to_integer<unsigned>(bytes[at + 1]) << 8);
        if (unit == L'\0') {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

// Needs at least four bytes, which Integer checks beforehand. Starting from the highest byte, FE
// FF FF FF builds 0xFFFFFFFE and comes out as -2.
std::int32_t IntegerFromDword(const std::vector<std::byte>& bytes)
{
    std::uint32_t bits = 0;
    for (int at = 3; at >= 0; --at) {
        bits = bits << 8 | std::to_integer<std::uint32_t>(bytes[static_cast<std::size_t>(at)]);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

RegistryValue RegistryValue::String(std::wstring name, std::wstring_view text)
{
    // The added NUL is stored as part of the data: "ab" becomes the six bytes 61 00 62 00 00 00.
    const std::string bytes = ToUtf16LittleEndian(std::wstring(text) + L'\0');
    const auto* first = reinterpret_cast<const std::byte*>(bytes.data());
    return {std::move(name), kText, {first, first + bytes.size()}};
}

RegistryValue RegistryValue::ExpandString(std::wstring name, std::wstring_view text)
{
    RegistryValue value = String(std::move(name), text);
    value.type = kExpandableText;
    return value;
}

RegistryValue RegistryValue::Dword(std::wstring name, std::uint32_t number)
{
    // Shifts fix the byte order whatever the machine's own: 0x12345678 is stored as 78 56 34 12.
    return {std::move(name),
            kDword,
            {static_cast<std::byte>(number & 0xFF), static_cast<std::byte>(number >> 8 & 0xFF),
             static_cast<std::byte>(number >> 16 & 0xFF), static_cast<std::byte>(number >> 24)}};
}

TRegDataType RegistryValue::Kind() const
{
    switch (type) {
        case kText:
            return rdString;
        case kExpandableText:
            return rdExpandString;
        case kBinary:
            return rdBinary;
        case kDword:
            // Data of any other size holds no integer.
            return bytes.size() == 4 ? rdInteger : rdUnknown;
        default:
            return rdUnknown;
    }
}

std::wstring RegistryValue::Text() const
{
    if (type != kText && type != kExpandableText) {
        throw ERegistryException(FillIn(kWrongType, name));
    }
    return TextBeforeFirstNul(bytes);
}

std::int32_t RegistryValue::Integer() const
{
    if (type != kDword) {
        throw ERegistryException(FillIn(kWrongType, name));
    }
    // The type is right but the data holds no usable number, hence the other message; Kind calls
    // such a value rdUnknown.
    if (bytes.size() != 4) {
        throw ERegistryException(FillIn(kReadFailed, name));
    }
    return IntegerFromDword(bytes);
}

RegistryKey RegistryKey::Open(const RegistryKey& base, const std::wstring& path, RegistryAccess access,
                              IfMissing ifMissing, LinkAtEnd linkAtEnd)
{
    // A path the registry can't take whole fails here, rather than be cut short into another key's.
    if (!FitsKeyPathLimit(path)) {
        return RegistryKey();
    }
    if (ifMissing == IfMissing::Create && linkAtEnd == LinkAtEnd::Follow) {
        return CreateOrOpen(base, path, access);
    }
    bool missing = false;
    RegistryKey key = OpenExisting(base, path, access, linkAtEnd, missing);
    if (key.IsOpen() || ifMissing == IfMissing::Fail || !missing) {
        return key;
    }
    key = CreateOrOpen(base, path, access);
    // Made by another program since: it may be a link, followed.
    if (key.IsOpen() && !key.WasCreated()) {
        return OpenExisting(base, path, access, linkAtEnd, missing);
    }
    return key;
}

ERegistryException WriteRefused(const std::wstring& valueName)
{
    return ERegistryException(FillIn(kWriteFailed, valueName));
}

bool TRegistry::KeyExists(const std::wstring& path) const
{
    return RegistryKey::Open(RegistryKey::CurrentUser(), WithoutTrailingBackslash(path), RegistryAccess::KeyRead,
                             IfMissing::Fail, LinkAtEnd::Follow)
        .IsOpen();
}

bool TRegistry::OpenKey(const std::wstring& path, IfMissing ifMissing, LinkAtEnd linkAtEnd)
{
    current_ =
        RegistryKey::Open(RegistryKey::CurrentUser(), WithoutTrailingBackslash(path), access_, ifMissing, linkAtEnd);
    return current_.IsOpen();
}

bool TRegistry::OpenKey(const TRegistry& base, const std::wstring& path, IfMissing ifMissing, LinkAtEnd linkAtEnd)
{
    current_ = base.current_.IsOpen()
                   ? RegistryKey::Open(base.current_, WithoutTrailingBackslash(path), access_, ifMissing, linkAtEnd)
                   : RegistryKey();
    return current_.IsOpen();
}

TStringList TRegistry::GetKeyNames() const
{
    return current_.IsOpen() ? current_.SubkeyNames() : TStringList{};
}

std::vector<RegistryValue> TRegistry::GetValues() const
{
    return current_.IsOpen() ? current_.Values() : std::vector<RegistryValue>{};
}

}  // namespace platform
