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

}  // namespace platform
