# The Wine setup every test run shares: on the host with wine64, and in the emulated 32-bit PC with
# Debian's i386 Wine, whose job receives this file. WINE and WINESERVER name the two programs.
# Sourced, not run.

# Runs Wine in the prefix $1, quietly and without the Mono and Gecko prompts. THROWAWAY_WINE_PREFIX
# names it as the one prefix where the test programs may wipe the application's settings and map
# drives.
use_wine_prefix() {
  export WINEPREFIX=$1 THROWAWAY_WINE_PREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Fills the prefix WINEPREFIX names.
initialize_wine_prefix() {
  "$WINE" wineboot -i >/dev/null 2>&1
  # Unmanaged windows close at once; managed ones keep a closed box around for about 2 s.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}
