# The folders the Windows-side tests work in, on the host and in the emulated 32-bit PC, whose job
# receives this file. Mounting needs root: without it, the tests that need a mount say skipped.
# Sourced, not run.

# The Windows path of a Unix path, through Wine's Z: drive.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Below $1: the work folder, a small file system to fill up (the tests of a full medium) and two
# file systems inside one drive's folder, which Wine reaches without a drive letter of their own.
prepare_test_folders() {
  local work=$1
  unmount_test_folders "$work"
  rm -rf "$work"
  mkdir -p "$work/files" "$work/small" "$work/mounts/un" "$work/mounts/deux"
  export WINDOWS_TESTS_WORK_FOLDER
  WINDOWS_TESTS_WORK_FOLDER=$(windows_path "$work/files")
  if mount -t tmpfs -o size=2m tmpfs "$work/small" 2>/dev/null; then
    export WINDOWS_TESTS_SMALL_FOLDER
    WINDOWS_TESTS_SMALL_FOLDER=$(windows_path "$work/small")
  else
    echo "No small file system could be mounted: the tests of a full medium are skipped."
  fi
  if mount -t tmpfs -o size=1m tmpfs "$work/mounts/un" 2>/dev/null &&
    mount -t tmpfs -o size=1m tmpfs "$work/mounts/deux" 2>/dev/null; then
    export WINDOWS_TESTS_MOUNTS_FOLDER
    WINDOWS_TESTS_MOUNTS_FOLDER=$(windows_path "$work/mounts")
  else
    echo "No file systems could be mounted inside a folder: the test of two of them is skipped."
  fi
}

unmount_test_folders() {
  local mounted
  for mounted in "$1/small" "$1/mounts/un" "$1/mounts/deux"; do umount "$mounted" 2>/dev/null || true; done
}
