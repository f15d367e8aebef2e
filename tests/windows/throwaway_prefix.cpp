/*
 * Decides whether tests that delete registry keys may run, by comparing the prefix named in the
 * environment with the one Wine reports for drive C. InThrowawayPrefix gathers both as strings,
 * and every mismatch goes through Refuse, which prints the reason and yields false. The comparison
 * is textual, so both paths must be spelled alike, apart from slashes ending the variable.
 */
#include "tests/windows/throwaway_prefix.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "tests/windows/environment.h"
#include "tests/windows/utf8.h"
#include "tests/windows/wine.h"

namespace windows_tests {

namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" stays "/" instead of turning empty and passing for an unset
    // variable.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The prefix this process runs in, from the Unix path Wine gives the C: drive,
// "<prefix>/dosdevices/c:/"; empty when this is no Wine.
std::string OwnWinePrefix()
{
    const std::string driveC = UnixPath(L"C:\\");
    const std::string_view links = "/dosdevices/c:/";
    // "/tmp/p/dosdevices/c:/" gives "/tmp/p", without a trailing slash.
    return driveC.ends_with(links) ? driveC.substr(0, driveC.size() - links.size()) : std::string();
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
