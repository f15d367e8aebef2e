#include "platform/shell.h"

#include "platform/win32/windows.h"

namespace platform {

namespace {

// COM for the shell's start, which may hand the work to extensions that need it.
class ComApartment {
public:
    ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComApartment()
    {
        if (initialized_) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

}  // namespace

void OpenWithShell(const std::wstring& file, const std::wstring& folder)
{
    const ComApartment apartment;
    ShellExecuteW(nullptr, L"open", file.c_str(), L"", folder.c_str(), SW_RESTORE);
}

bool ShellWouldExpand(const std::wstring& path)
{
    if (path.find(L'%') == std::wstring::npos) {
        return false;
    }
    // Where the expansion can't be told, the path is taken as one the shell would change.
    const DWORD size = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
    if (size == 0) {
        return true;
    }
    std::wstring expanded(size, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(path.c_str(), expanded.data(), size);
    if (written == 0 || written > size) {
        return true;
    }
    expanded.resize(written - 1);
    return expanded != path;
}

}  // namespace platform
