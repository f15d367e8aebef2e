/*
 * Builds a contract row's world in the fakes: setup and query calls alike go to the files or the
 * registry of the one world that platform::fake::TheWorld() hands out. BeginRow has to run first,
 * since it resets that shared world and moves on the row number from which the row's folder and
 * key paths are made. What a row adds therefore stays until the next BeginRow.
 */
#include "platform/fake/fake_world.h"

#include "platform/text.h"
#include "tests/contract/world.h"

namespace contract {

namespace {

platform::fake::FileSystem& Files()
{
    return platform::fake::TheWorld().files;
}

int rowNumber = 0;

}  // namespace

void BeginRow()
{
    platform::fake::ResetWorld();
    ++rowNumber;
}

// Nothing to clean up, as the next BeginRow resets the world.
void EndRow() {}

std::wstring NewFolder()
{
    const std::wstring folder = L"E:\\Contrat\\" + platform::Decimal(static_cast<unsigned>(rowNumber));
    Files().AddFolder(folder);
    return folder + L"\\";
}

void AddFolder(const std::wstring& path)
{
    Files().AddFolder(path);
}

void AddFile(const std::wstring& path, const std::string& bytes, platform::FileAttributes attributes)
{
    Files().AddFile(path, bytes, attributes);
}

void AddFolderLink(const std::wstring& link, const std::wstring& target)
{
    Files().AddLink(link, target);
}

void AddFileLink(const std::wstring& link, const std::wstring& target)
{
    Files().AddFileLink(link, target);
}

void Remove(const std::wstring& path)
{
    Files().Delete(path);
}

std::string RefuseListing(const std::wstring& folder)
{
    Files().MakeUnlistable(folder);
    return {};
}

std::string Bytes(const std::wstring& path)
{
    const platform::fake::Node* file = Files().Find(path);
    return file != nullptr ? file->content : std::string();
}

bool NameTaken(const std::wstring& path)
{
    // FindEntry rather than the Find of Bytes: a dangling link must count here, while Bytes has to
    // read through a link.
    return Files().FindEntry(path) != nullptr;
}

bool HasAttribute(const std::wstring& path, std::uint32_t flag)
{
    const platform::fake::Node* entry = Files().FindEntry(path);
    return entry != nullptr && entry->attributes.HasAny(flag);
}

bool ListingsSorted()
{
    return false;
}

std::wstring NewKey()
{
    return L"Software\\ORVE\\Contrat\\" + platform::Decimal(static_cast<unsigned>(rowNumber));
}

void AddKey(const std::wstring& path)
{
    platform::fake::TheWorld().registry.AddKey(path);
}

void AddRegistryLink(const std::wstring& path, const std::wstring& target)
{
    platform::fake::TheWorld().registry.AddLink(path, target);
}

void SetValue(const std::wstring& path, const platform::RegistryValue& value)
{
    platform::fake::TheWorld().registry.SetValue(path, value);
}

bool UnderWine()
{
    return false;
}

}  // namespace contract
