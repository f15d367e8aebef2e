// Reads the shipped programs' resources the way Windows does: the version through the version API,
// the manifest and the icon through the resource API with each file loaded as data, which reads
// the 32-bit programs as well. Prints one PASS or FAIL line per check, ends with 1 when any fails.
//
// Usage: resource_probe <the icon file> <the manifest file> <program>...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/windows.h"
#include "tests/windows/owned.h"
#include "tests/windows/utf8.h"

namespace {

using windows_tests::UniqueModule;
using windows_tests::Utf8;

using Bytes = std::vector<unsigned char>;

// Compared both with the fixed version numbers once formatted and with the version strings, so all
// of them must have exactly this four-part form.
const std::wstring kVersion = L"1.0.0.0";

// A path as the checks from Linux show it.
std::string Shown(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return Utf8(path);
}

// Prints each check as it is made and counts the failures, so that one failed check doesn't stop
// the later ones and the exit code still reflects it.
class Report {
public:
    void Check(const std::wstring& subject, bool passed, const std::string& what, const std::wstring& detail)
    {
        failures_ += passed ? 0 : 1;
        std::printf("  %s  %s: %s (%s)\n", passed ? "PASS" : "FAIL", Shown(subject).c_str(), what.c_str(),
                    Utf8(detail).c_str());
    }

    bool AllPassed() const { return failures_ == 0; }

private:
    int failures_ = 0;
};

// Reads a little-endian 16-bit number: the bytes 28 00 give 0x0028. A read that would pass the end
// gives 0, which the parsers below take as a terminator, a zero length or a zero count.
unsigned Word(const Bytes& bytes, std::size_t at)
{
    return at + 2 <= bytes.size() ? static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8) : 0;
}

// Low word first: 01 02 03 04 gives 0x04030201. The cast comes before the shift so that the high
// word is shifted as an unsigned number.
unsigned long Dword(const Bytes& bytes, std::size_t at)
{
    return Word(bytes, at) | static_cast<unsigned long>(Word(bytes, at + 2)) << 16;
}

// ---- Version resource

std::wstring FourPartVersion(DWORD high, DWORD low)
{
    // Each DWORD holds two parts, the high word first: 0x00010002 and 0x00030004 give 1.2.3.4.
    return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." + std::to_wstring(HIWORD(low)) +
           L"." + std::to_wstring(LOWORD(low));
}

// One node of the version resource: its key, its text when it holds one, and the nodes below it.
struct VersionBlock {
    std::wstring key;
    // Stays empty for a binary value, such as the root block's fixed version data.
    std::wstring text;
    std::vector<VersionBlock> children;
};

// Rounds up to the next multiple of 4: 6 becomes 8, and 8 stays 8.
std::size_t Aligned(std::size_t at)
{
    return (at + 3) & ~std::size_t{3};
}

// Each block is: length, value length, type, key, padding, value, padding, child blocks. Offsets
// are aligned from the start of the resource, where the root block starts.
std::optional<VersionBlock> ParseVersionBlock(const Bytes& data, std::size_t at, std::size_t end)
{
    const std::size_t length = Word(data, at);
    const std::size_t valueLength = Word(data, at + 2);
    const bool isText = Word(data, at + 4) == 1;
    // The three header words take 6 bytes, so a shorter length is malformed. Refusing it also
    // keeps the child loop below moving forward, since a zero length would leave it in place.
    if (length < 6 || at + length > end) {
        return std::nullopt;
    }
    // From here on the block's own end is the limit, so neither its value nor its children can
    // reach into the block that follows.
    end = at + length;
    VersionBlock block;
    std::size_t cursor = at + 6;
    for (; cursor + 2 <= end && Word(data, cursor) != 0; cursor += 2) {
        block.key.push_back(static_cast<wchar_t>(Word(data, cursor)));
    }
    // The loop stops on the key's terminator, which is skipped before aligning. For the root,
    // VS_VERSION_INFO is 15 characters from offset 6, so the cursor stops at 36 and the value
    // starts at Aligned(38), which is 40.
    cursor = Aligned(cursor + 2);
    const std::size_t valueEnd = std::min(end, cursor + (isText ? 2 * valueLength : valueLength));
    for (std::size_t unit = cursor; isText && unit < valueEnd && Word(data, unit) != 0; unit += 2) {
        block.text.push_back(static_cast<wchar_t>(Word(data, unit)));
    }
    // The step reads the child's length again, after the body has parsed that child and so found
    // its length to be at least 6. One malformed child makes the whole resource malformed.
    for (cursor = Aligned(valueEnd); cursor < end; cursor = Aligned(cursor + Word(data, cursor))) {
        auto child = ParseVersionBlock(data, cursor, end);
        if (!child) {
            return std::nullopt;
        }
        block.children.push_back(std::move(*child));
    }
    return block;
}

// Looks at the version in three ways: the fixed numbers, the two strings found through the
// translation, and a full walk of the string tables that also finds entries nobody asked for.
void CheckVersion(const std::wstring& program, Report& report)
{
    DWORD ignored = 0;
    // The size is 0 when there is no version resource to read; the empty buffer then fails the
    // first check, and the remaining ones, which need the data, are left out.
    Bytes data(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    const bool read =
        !data.empty() && GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(data.size()), data.data());
    report.Check(program, read, "version resource read by GetFileVersionInfoW", read ? L"read" : L"none");
    if (!read) {
        return;
    }

    void* value = nullptr;
    UINT size = 0;
    // The root query gives the fixed block. When it is absent or too small the pointer is null,
    // both versions stay empty and the check fails without reading through it.
    const auto* fixed = VerQueryValueW(data.data(), L"\\", &value, &size) && size >= sizeof(VS_FIXEDFILEINFO)
                            ? static_cast<const VS_FIXEDFILEINFO*>(value)
                            : nullptr;
    const std::wstring fileVersion = fixed ? FourPartVersion(fixed->dwFileVersionMS, fixed->dwFileVersionLS) : L"";
    const std::wstring productVersion =
        fixed ? FourPartVersion(fixed->dwProductVersionMS, fixed->dwProductVersionLS) : L"";
    report.Check(
        program,
        fixed && fixed->dwSignature == VS_FFI_SIGNATURE && fileVersion == kVersion && productVersion == kVersion,
        "fixed file and product version 1.0.0.0", L"file " + fileVersion + L", product " + productVersion);

    // Explorer shows the strings of the table its translation names; a mismatch shows none.
    std::wstring shown;
    bool asExpected = false;
    // One translation is a language and a code page, two WORDs or 4 bytes; a second one would make
    // the size 8 and fail the check.
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &size) && size == 4) {
        const auto* translation = static_cast<const WORD*>(value);
        wchar_t table[9];
        // Eight hex digits and the terminator fill the nine characters. Language 0x040C with code
        // page 0x04B0 gives 040C04B0, the name of the string table to query.
        std::swprintf(table, 9, L"%04X%04X", translation[0], translation[1]);
        asExpected = true;
        shown = table;
        for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
            const std::wstring query = L"\\StringFileInfo\\" + std::wstring(table) + L"\\" + name;
            const bool found = VerQueryValueW(data.data(), query.c_str(), &value, &size) && size > 0;
            const std::wstring text = found ? static_cast<const wchar_t*>(value) : L"(none)";
            asExpected = asExpected && text == kVersion;
            shown += L" " + std::wstring(name) + L"=" + text;
        }
    } else {
        shown = L"not exactly one translation";
    }
    report.Check(program, asExpected, "FileVersion and ProductVersion 1.0.0.0 under its one translation", shown);

    // VerQueryValueW answers only for names it is given, so the parser above walks the resource to
    // list every string. A malformed resource leaves the map empty, which can't equal the expected
    // one.
    const auto root = ParseVersionBlock(data, 0, data.size());
    std::map<std::wstring, std::wstring> strings;
    std::wstring listed;
    for (const VersionBlock& block : root ? root->children : std::vector<VersionBlock>{}) {
        for (const VersionBlock& table :
             block.key == L"StringFileInfo" ? block.children : std::vector<VersionBlock>{}) {
            for (const VersionBlock& entry : table.children) {
                // The table's key is part of the map key, so the right strings under another
                // language or code page don't match. The order of the entries in the resource
                // doesn't matter.
                strings[table.key + L"\\" + entry.key] = entry.text;
                listed += (listed.empty() ? L"" : L", ") + table.key + L"\\" + entry.key + L"=" + entry.text;
            }
        }
    }
    const std::map<std::wstring, std::wstring> expected = {{L"040C04B0\\FileVersion", kVersion},
                                                           {L"040C04B0\\ProductVersion", kVersion}};
    report.Check(program, strings == expected, "string table holds FileVersion and ProductVersion and nothing else",
                 root ? listed : L"malformed version resource");
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// None when the file can't be opened; an empty file gives an empty vector, which callers must test
// for separately.
std::optional<Bytes> ReadFileBytes(const std::wstring& path)
{
    const std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
    if (!file) {
        return std::nullopt;
    }
    Bytes data;
    // The byte is held as an int so that EOF stays distinct from a byte of 0xFF.
    for (int byte = std::fgetc(file.get()); byte != EOF; byte = std::fgetc(file.get())) {
        data.push_back(static_cast<unsigned char>(byte));
    }
    return data;
}

// ---- Manifest

std::wstring ResourceName(LPCWSTR name)
{
    // A numbered resource carries its number in place of a string pointer, so it must not be read
    // as text. Number 1 becomes #1, a form FindResourceW accepts again.
    return IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
}

std::vector<std::wstring> ResourceNames(HMODULE module, LPCWSTR type)
{
    std::vector<std::wstring> names;
    // The callback can't capture anything, as it has to convert to a plain function pointer, so
    // the vector's address travels through the LONG_PTR parameter. Returning TRUE keeps the
    // enumeration going.
    EnumResourceNamesW(
        module, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
            reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(ResourceName(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    return names;
}

std::optional<Bytes> ResourceBytes(HMODULE module, const std::wstring& name, LPCWSTR type)
{
    // "#1" names resource 1, as the resource functions read it.
    const HRSRC resource = FindResourceW(module, name.c_str(), type);
    const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const auto* bytes = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    if (!bytes) {
        return std::nullopt;
    }
    // Copied out because the locked pointer leads into the loaded module and is valid only as long
    // as that module is.
    return Bytes(bytes, bytes + SizeofResource(module, resource));
}

void CheckManifest(const std::wstring& program, HMODULE module, const std::optional<Bytes>& manifestFile,
                   Report& report)
{
    const auto names = ResourceNames(module, RT_MANIFEST);
    std::wstring listed;
    for (const std::wstring& name : names) {
        listed += (listed.empty() ? L"" : L", ") + name;
    }
    // Only resource 1 is the manifest a program is started with.
    report.Check(program, names == std::vector<std::wstring>{L"#1"}, "one manifest, resource 1",
                 names.empty() ? L"none" : listed);
    // Read whatever the list above held, so that a program with an extra manifest still has
    // resource 1 compared.
    const auto manifest = ResourceBytes(module, L"#1", RT_MANIFEST);
    report.Check(program, manifest && manifestFile && *manifest == *manifestFile,
                 "its manifest is the manifest file, byte for byte",
                 manifest ? std::to_wstring(manifest->size()) + L" bytes" : L"no manifest");
}

// ---- Icon

// One image of an icon, as an icon file and an icon group both describe it.
struct IconImage {
    // Kept as stored: a side of 256 pixels doesn't fit the one-byte field, is held as 0 and is
    // reported as 0.
    unsigned width, height, colorCount, reserved, planes, bitCount;
    // The size the directory entry states, compared apart from the image bytes, so a group entry
    // that misstates it doesn't match the icon file.
    unsigned long declaredSize;
    Bytes image;

    bool operator==(const IconImage&) const = default;
};

using Icon = std::vector<IconImage>;

std::optional<Icon> ReadIconFile(const std::wstring& path)
{
    const auto read = ReadFileBytes(path);
    if (!read) {
        return std::nullopt;
    }
    const Bytes& data = *read;
    Icon icon;
    // A 6-byte header with the image count at offset 4 comes before entries of 16 bytes: two
    // images have theirs at 6 and 22, and the loop ends at 38. A file too short for a count gives
    // an icon without images.
    for (std::size_t entry = 6; entry < 6 + 16 * Word(data, 4); entry += 16) {
        const unsigned long size = Dword(data, entry + 8);
        const unsigned long offset = Dword(data, entry + 12);
        if (data.size() < entry + 16 || offset + size > data.size()) {
            return std::nullopt;
        }
        icon.push_back({data[entry], data[entry + 1], data[entry + 2], data[entry + 3], Word(data, entry + 4),
                        Word(data, entry + 6), size, Bytes(data.begin() + offset, data.begin() + offset + size)});
    }
    return icon;
}

// A group names its images by their icon resource numbers where a file gives their offsets.
std::optional<Icon> ReadIconGroup(HMODULE module, const std::wstring& name)
{
    const auto group = ResourceBytes(module, name, RT_GROUP_ICON);
    if (!group) {
        return std::nullopt;
    }
    const Bytes& bytes = *group;
    Icon icon;
    // Group entries take 14 bytes, as a 2-byte resource number stands where the file has a 4-byte
    // offset: two images have theirs at 6 and 20. The fields before it lie at the same places in
    // both.
    for (std::size_t entry = 6; entry < 6 + 14 * Word(bytes, 4); entry += 14) {
        const auto image = ResourceBytes(module, L"#" + std::to_wstring(Word(bytes, entry + 12)), RT_ICON);
        // One missing image or cut-off entry makes the whole group unreadable, so a partial icon
        // is never compared.
        if (bytes.size() < entry + 14 || !image) {
            return std::nullopt;
        }
        icon.push_back({bytes[entry], bytes[entry + 1], bytes[entry + 2], bytes[entry + 3], Word(bytes, entry + 4),
                        Word(bytes, entry + 6), Dword(bytes, entry + 8), *image});
    }
    return icon;
}

// FNV-1a in hex, enough to tell two images apart in a report.
std::wstring Checksum(const Bytes& bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char byte : bytes) {
        // The product wraps at 32 bits, as the hash requires. An empty image keeps the starting
        // value, shown as 811c9dc5.
        hash = (hash ^ byte) * 16777619u;
    }
    wchar_t shown[9];
    std::swprintf(shown, 9, L"%08x", hash);
    return shown;
}

std::wstring DescribeIcon(const std::optional<Icon>& icon)
{
    if (!icon) {
        return L"unreadable";
    }
    std::wstring shown;
    for (const IconImage& image : *icon) {
        shown += (shown.empty() ? L"" : L", ") + std::to_wstring(image.width) + L"x" + std::to_wstring(image.height) +
                 L"x" + std::to_wstring(image.bitCount) + L" " + std::to_wstring(image.image.size()) + L" bytes #" +
                 Checksum(image.image);
    }
    return shown.empty() ? L"no images" : shown;
}

std::optional<Icon> CheckIcon(const std::wstring& program, HMODULE module, const std::optional<Icon>& iconFile,
                              Report& report)
{
    const auto groups = ResourceNames(module, RT_GROUP_ICON);
    // With no group or several there is no single icon to compare; the check then fails and its
    // detail gives the number found.
    const auto icon = groups.size() == 1 ? ReadIconGroup(module, groups[0]) : std::nullopt;
    report.Check(program, icon && iconFile && *icon == *iconFile, "its one icon is the icon file, byte for byte",
                 L"icon groups: " + std::to_wstring(groups.size()) + (icon ? L"; " + DescribeIcon(icon) : L""));
    return icon;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Report report;
    // The program's own name, the two reference files and at least one program make four. Wrong
    // usage ends with 2, apart from the 1 of a failed check.
    if (argc < 4) {
        std::fputs("usage: resource_probe <the icon file> <the manifest file> <program>...\n", stderr);
        return 2;
    }
    const std::wstring iconFileName = argv[1];
    // An unreadable reference file doesn't end the run: the programs are still checked, and each
    // comparison with that file fails.
    const auto iconFile = ReadIconFile(iconFileName);
    report.Check(iconFileName, iconFile && !iconFile->empty(), "icon file readable", DescribeIcon(iconFile));
    const std::wstring manifestFileName = argv[2];
    const auto manifestFile = ReadFileBytes(manifestFileName);
    report.Check(manifestFileName, manifestFile && !manifestFile->empty(), "manifest file readable",
                 manifestFile ? std::to_wstring(manifestFile->size()) + L" bytes" : L"unreadable");

    std::optional<Icon> firstIcon;
    for (int index = 3; index < argc; ++index) {
        const std::wstring program = argv[index];
        CheckVersion(program, report);
        // Loaded as data, the program runs no code and needs none of its imports, so only its
        // resources have to be readable here.
        const UniqueModule module(
            LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        report.Check(program, module.IsValid(), "loads as a resource image",
                     module.IsValid() ? L"loaded" : L"error " + std::to_wstring(GetLastError()));
        if (!module.IsValid()) {
            continue;
        }
        CheckManifest(program, module.Get(), manifestFile, report);
        const auto icon = CheckIcon(program, module.Get(), iconFile, report);
        // The first program's icon is the reference for the later ones. If that program didn't
        // load or its icon couldn't be read, firstIcon stays empty and every later comparison with
        // it fails.
        if (index == 3) {
            firstIcon = icon;
        } else {
            const bool same = icon && firstIcon && *icon == *firstIcon;
            report.Check(program, same, "same icon bytes as " + Shown(argv[3]), same ? L"same" : DescribeIcon(icon));
        }
    }
    return report.AllPassed() ? 0 : 1;
}
