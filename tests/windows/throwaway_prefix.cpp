#include "tests/windows/throwaway_prefix.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/windows.h"
#include "tests/windows/utf8.h"

namespace windows_tests {

namespace {

struct HeapFreer {
    void operator()(char* text) const { HeapFree(GetProcessHeap(), 0, text); }
};

std::wstring Environment(const wchar_t* name)
{
    std::wstring value(32767, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The prefix this process runs in, from the Unix path Wine gives the C: drive,
// "<prefix>/dosdevices/c:/"; empty when this is no Wine.
std::string OwnWinePrefix()
{
    using Converter = char*(CDECL*)(const wchar_t*);
    const auto convert = reinterpret_cast<Converter>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return {};
    }
    const std::unique_ptr<char, HeapFreer> driveC(convert(L"C:\\"));
    const std::string_view path = driveC != nullptr ? driveC.get() : "";
    const std::string_view links = "/dosdevices/c:/";
    return path.ends_with(links) ? std::string(path.substr(0, path.size() - links.size())) : std::string();
}

bool Refuse(const std::string& why)
{
    std::fprintf(stderr,
                 "Refusing to run: %s. The Windows-side tests delete HKCU\\Software\\ORVE and map drive letters, "
                 "so they run only under Wine, in the throwaway prefix that THROWAWAY_WINE_PREFIX names "
                 "(scripts/test and scripts/demo make one).\n",
                 why.c_str());
    return false;
}

}  // namespace

bool InThrowawayPrefix()
{
    const std::string throwaway = WithoutTrailingSlashes(Utf8(Environment(L"THROWAWAY_WINE_PREFIX")));
    if (throwaway.empty()) {
        return Refuse("THROWAWAY_WINE_PREFIX is not set");
    }
    const std::string prefix = OwnWinePrefix();
    if (prefix.empty()) {
        return Refuse("this is not Wine");
    }
    if (prefix != throwaway) {
        return Refuse("Wine runs in the prefix " + prefix + ", not in " + throwaway);
    }
    return true;
}

}  // namespace windows_tests
