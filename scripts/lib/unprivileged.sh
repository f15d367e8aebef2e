# The Windows-side tests that need Wine run as a user other than root: under root Wine's server
# lists a folder of mode 000 all the same. Sourced by scripts/test, after setup.sh.

UNPRIVILEGED_ID=65534

# Runs the tests named by the gtest filter $3 of the test program $2 (windows_tests.exe or
# platform_contract.exe) of the build tree $1 as that user, with a prefix, home and work folder of
# its own, and removes them all afterwards. Prints that they are skipped where the host can't
# switch users.
run_unprivileged_tests() (
  local build=$1 program=$2 filter=$3
  if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "Skipped: not root, or no setpriv, so Wine can't be run as an unprivileged user."
    return "$SKIPPED"
  fi
  # Called as `... || status=$?`, where bash ignores set -e: each step says when it failed.
  base=$(mktemp -d /tmp/unprivileged-wine.XXXXXX) || return
  trap unprivileged_cleanup EXIT
  make_unprivileged_folders "$build" || return
  say "Preparing the Wine prefix $base/prefix as user $UNPRIVILEGED_ID"
  as_unprivileged "$WINESERVER" -p && as_unprivileged "$WINE" wineboot -i >/dev/null 2>&1 || return
  as_unprivileged env WINDOWS_TESTS_UNPRIVILEGED=1 WINDOWS_TESTS_WORK_FOLDER="Z:${base//\//\\}\\files" \
    "$WINE" "$base/programs/tests/$program" --gtest_filter="$filter"
)

# That user's home, prefix and work folder, and a copy of the programs, since it may not reach the
# build tree.
make_unprivileged_folders() {
  chmod 755 "$base" &&
    mkdir -p "$base/home" "$base/prefix" "$base/files" "$base/programs/tests" &&
    cp "$1/Demarreur.exe" "$1/ReprisePrefs.exe" "$base/programs/" &&
    cp "$1/tests/windows_tests.exe" "$1/tests/platform_contract.exe" "$1/tests/Fambrelune.exe" "$base/programs/tests/" &&
    chown -R "$UNPRIVILEGED_ID:$UNPRIVILEGED_ID" "$base"
}

# Runs a command as that user, in its own prefix, with nothing of the caller's environment but PATH
# and the Wine setup.
as_unprivileged() (
  use_wine_prefix "$base/prefix"
  setpriv --reuid="$UNPRIVILEGED_ID" --regid="$UNPRIVILEGED_ID" --clear-groups \
    env -i PATH="$PATH" HOME="$base/home" USER=nobody WINEPREFIX="$WINEPREFIX" \
    THROWAWAY_WINE_PREFIX="$THROWAWAY_WINE_PREFIX" WINEDEBUG="$WINEDEBUG" WINEDLLOVERRIDES="$WINEDLLOVERRIDES" "$@"
)

# Ends that prefix's wineserver alone, then removes everything from Linux, its server's folder in
# the system's temporary folder included: through Wine a deletion would follow the tests' links to
# their targets.
unprivileged_cleanup() {
  as_unprivileged "$WINESERVER" -k 2>/dev/null || true
  as_unprivileged "$WINESERVER" -w 2>/dev/null || true
  [ -d "$base/prefix" ] && remove_wine_server_folder "$base/prefix" "$UNPRIVILEGED_ID"
  rm -rf "$base"
}
