#include "platform/registry.h"

#include <algorithm>

#include "platform/exception.h"
#include "platform/text.h"

namespace platform {

namespace {

const wchar_t kReadFailed[] = L"Echec à l'obtention des données pour '%s'";
const wchar_t kWrongType[] = L"Type de données incorrect pour '%s'";
const wchar_t kWriteFailed[] = L"Echec à la définition des données pour '%s'";

std::wstring WithoutTrailingBackslash(const std::wstring& path)
{
    if (!path.empty() && path.back() == L'\\') {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

// Registry text is UTF-16LE as stored, which may lack its terminating NUL, hold NULs inside or
// have an odd number of bytes: what stands before the first NUL is the text, a lone last byte is
// dropped.
std::wstring TextBeforeFirstNul(const std::vector<std::byte>& bytes)
{
    std::wstring text;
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

std::int32_t IntegerFromDword(const std::vector<std::byte>& bytes)
{
    std::uint32_t bits = 0;
    for (int at = 3; at >= 0; --at) {
        bits = bits << 8 | std::to_integer<std::uint32_t>(bytes[static_cast<std::size_t>(at)]);
    }
    return static_cast<std::int32_t>(bits);
}

}  // namespace

std::vector<std::byte> Utf16Bytes(std::wstring_view text)
{
    std::vector<std::byte> bytes;
    bytes.reserve(text.size() * 2);
    for (const wchar_t unit : text) {
        const auto code = static_cast<std::uint16_t>(unit);
        bytes.push_back(static_cast<std::byte>(code & 0xFF));
        bytes.push_back(static_cast<std::byte>(code >> 8));
    }
    return bytes;
}

RegistryValue RegistryValue::String(std::wstring name, std::wstring_view text)
{
    std::vector<std::byte> bytes = Utf16Bytes(text);
    bytes.insert(bytes.end(), 2, std::byte{0});
    return {std::move(name), kText, std::move(bytes)};
}

RegistryValue RegistryValue::ExpandString(std::wstring name, std::wstring_view text)
{
    RegistryValue value = String(std::move(name), text);
    value.type = kExpandableText;
    return value;
}

RegistryValue RegistryValue::Dword(std::wstring name, std::uint32_t number)
{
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
    if (bytes.size() != 4) {
        throw ERegistryException(FillIn(kReadFailed, name));
    }
    return IntegerFromDword(bytes);
}

bool TRegistry::KeyExists(const std::wstring& path) const
{
    return RegistryKey::Open(WithoutTrailingBackslash(path), RegistryAccess::KeyRead, false).IsOpen();
}

bool TRegistry::OpenKey(const std::wstring& path, bool canCreate)
{
    current_ = RegistryKey::Open(WithoutTrailingBackslash(path), access_, canCreate);
    return current_.IsOpen();
}

bool TRegistry::CreateKeyAsItself(const std::wstring& path)
{
    current_ = RegistryKey::CreateAsItself(nullptr, WithoutTrailingBackslash(path), access_);
    return current_.IsOpen();
}

bool TRegistry::CreateKeyAsItself(const TRegistry& base, const std::wstring& path)
{
    current_ = base.current_.IsOpen()
                   ? RegistryKey::CreateAsItself(&base.current_, WithoutTrailingBackslash(path), access_)
                   : RegistryKey();
    return current_.IsOpen();
}

bool TRegistry::OpenKeyUnlessLink(const std::wstring& path)
{
    current_ = RegistryKey::OpenUnlessLink(WithoutTrailingBackslash(path), access_);
    return current_.IsOpen();
}

TStringList TRegistry::GetKeyNames() const
{
    return current_.IsOpen() ? current_.SubkeyNames() : TStringList{};
}

TStringList TRegistry::GetValueNames() const
{
    return current_.IsOpen() ? current_.ValueNames() : TStringList{};
}

std::vector<RegistryValue> TRegistry::GetValues() const
{
    return current_.IsOpen() ? current_.Values() : std::vector<RegistryValue>{};
}

TRegDataType TRegistry::GetDataType(const std::wstring& name) const
{
    const auto value = current_.IsOpen() ? current_.Read(name) : std::nullopt;
    return value ? value->Kind() : rdUnknown;
}

bool TRegistry::ValueExists(const std::wstring& name) const
{
    return current_.IsOpen() && current_.Read(name).has_value();
}

std::wstring TRegistry::ReadString(const std::wstring& name) const
{
    if (!current_.IsOpen()) {
        return L"";
    }
    const auto value = current_.Read(name);
    if (!value) {
        // A missing value reads as empty text; one that is there but can't be read is an error.
        const TStringList names = current_.ValueNames();
        const auto listed = std::find_if(names.begin(), names.end(), [&name](const std::wstring& listedName) {
            return CompareNames(listedName, name) == 0;
        });
        if (listed == names.end()) {
            return L"";
        }
        throw ERegistryException(FillIn(kReadFailed, name));
    }
    return value->Text();
}

std::int32_t TRegistry::ReadInteger(const std::wstring& name) const
{
    const auto value = current_.IsOpen() ? current_.Read(name) : std::nullopt;
    if (!value) {
        throw ERegistryException(FillIn(kReadFailed, name));
    }
    return value->Integer();
}

void TRegistry::WriteString(const std::wstring& name, const std::wstring& value)
{
    WriteData(RegistryValue::String(name, value));
}

void TRegistry::WriteExpandString(const std::wstring& name, const std::wstring& value)
{
    WriteData(RegistryValue::ExpandString(name, value));
}

void TRegistry::WriteInteger(const std::wstring& name, std::int32_t value)
{
    WriteData(RegistryValue::Dword(name, static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteData(const RegistryValue& value)
{
    if (!current_.IsOpen() || !current_.Write(value)) {
        throw ERegistryException(FillIn(kWriteFailed, value.name));
    }
}

}  // namespace platform
