#pragma once

// The Windows-side test programs delete HKCU\Software\ORVE and map drive letters: on a user's own
// machine that would wipe the real application's settings. They run only under Wine, in the
// throwaway prefix a test script has just made and names in THROWAWAY_WINE_PREFIX.

namespace windows_tests {

// True when this process runs under Wine in that prefix; otherwise prints why it won't run.
bool InThrowawayPrefix();

}  // namespace windows_tests
