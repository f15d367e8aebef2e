// The world on the real file system and registry, as the Windows-side tests make theirs under Wine:
// files in the run's work folder, links made from Linux, refusals by a Unix mode of 000, keys below
// HKCU\Software\ORVE, which only a throwaway prefix may lose.

#include <gtest/gtest.h>

#include "platform/win32/unique_handle.h"
#include "tests/contract/world.h"
#include "tests/windows/environment.h"
#include "tests/windows/files.h"
#include "tests/windows/user_registry.h"

namespace contract {

namespace {

// EndRow deletes this whole key, so a row's key has to lie below it to be cleaned up.
constexpr wchar_t kKeysOfTheRows[] = L"Software\\ORVE\\Contrat";

std::wstring WithoutTrailingBackslash(std::wstring path)
{
    while (path.ends_with(L'\\')) {
        path.pop_back();
    }
    return path;
}

}  // namespace

void BeginRow() {}

void EndRow()
{
    windows_tests::registry::DeleteTree(kKeysOfTheRows);
}

std::wstring NewFolder()
{
    return windows_tests::NewWorkFolder(L"contrat") + L"\\";
}

void AddFolder(const std::wstring& path)
{
    windows_tests::CreateFolders(WithoutTrailingBackslash(path));
}

void AddFile(const std::wstring& path, const std::string& bytes, platform::FileAttributes attributes)
{
    windows_tests::WriteBytes(path, bytes);
    // A mask of 0, the default argument, leaves the attributes the file got when it was written.
    if (attributes.mask != 0) {
        windows_tests::SetAttributes(path, attributes.mask);
    }
}

void AddFolderLink(const std::wstring& link, const std::wstring& target)
{
    windows_tests::MakeDirectoryLink(WithoutTrailingBackslash(link), WithoutTrailingBackslash(target));
}

void AddFileLink(const std::wstring& link, const std::wstring& target)
{
    windows_tests::MakeFileLink(link, target);
}

void Remove(const std::wstring& path)
{
    const std::wstring name = WithoutTrailingBackslash(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // DeleteFileW refuses folders and RemoveDirectoryW refuses files, so the directory bit picks
    // the call. For a link the attributes are its own, and either call removes the link, not its
    // target. A missing name gives 0xFFFFFFFF, which has the directory bit too: RemoveDirectoryW
    // then fails and so does the assertion.
    ASSERT_TRUE((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(name.c_str())
                                                             : DeleteFileW(name.c_str()));
}

std::string RefuseListing(const std::wstring& folder)
{
    // Root passes over the mode bits, so chmod alone would leave the folder listable. An unset or
    // empty variable counts as running under root.
    if (windows_tests::Environment(L"WINDOWS_TESTS_UNPRIVILEGED").empty()) {
        return "under root Wine lists a folder of mode 000 all the same: needs Wine run as a user other than root "
               "(WINDOWS_TESTS_UNPRIVILEGED)";
    }
    if (!windows_tests::RunUnixScript("chmod 000 \"$1\"", {WithoutTrailingBackslash(folder)})) {
        return "chmod didn't end";
    }
    return {};
}

std::string Bytes(const std::wstring& path)
{
    return windows_tests::ReadBytes(path);
}

bool NameTaken(const std::wstring& path)
{
    // Wine finds no dangling link, but then fails with another error than "not found".
    WIN32_FIND_DATAW found;
    const platform::win32::UniqueFind find(FindFirstFileW(WithoutTrailingBackslash(path).c_str(), &found));
    const DWORD error = GetLastError();
    // The error counts only when no entry was found. Just the two "not found" codes mean the name
    // is free; another one, such as ERROR_ACCESS_DENIED, means something holds it.
    return find.IsValid() || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND);
}

bool HasAttribute(const std::wstring& path, std::uint32_t flag)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first test a missing path would
    // seem to have the flag.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & flag) != 0;
}

bool ListingsSorted()
{
    return true;
}

std::wstring NewKey()
{
    // Counts calls, not rows: two calls in one row give two keys, ...\1 and ...\2. Only the path
    // is made here; the key itself comes from AddKey.
    static unsigned rows = 0;
    return std::wstring(kKeysOfTheRows) + L"\\" + std::to_wstring(++rows);
}

void AddKey(const std::wstring& path)
{
    windows_tests::registry::CreateKey(path);
}

void AddRegistryLink(const std::wstring& path, const std::wstring& target)
{
    windows_tests::registry::CreateLink(path, target);
}

void SetValue(const std::wstring& path, const platform::RegistryValue& value)
{
    windows_tests::registry::SetValue(path, value);
}

bool UnderWine()
{
    // Wine's ntdll exports this function and Windows' own doesn't. The module is loaded in every
    // process, so its handle can be had without loading it.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace contract
