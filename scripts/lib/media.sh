# The launcher's Windows-side tests on the file systems of the media people carry it on: the drive
# on an exFAT image (over a loop device) and on an NTFS image, and its main paths on a read-only
# ISO 9660/Joliet image seen as a CD drive, all mounted through FUSE; and the layers of the same
# tests that the emulated 32-bit PC ran with its kernel's own drivers. Sourced by scripts/test, with
# Wine running; each medium is a layer of its own, skipped where the host can't mount it.

MEDIA_MOUNTS=()
MEDIA_LOOPS=()
# Set by each medium's run for the summary: how many tests passed and were skipped.
MEDIUM_COUNTS=""

# Why this host can't mount the medium $1 (exfat, ntfs or cd); nothing when it can.
why_not_mountable() {
  if [ "$(id -u)" -ne 0 ]; then echo "mounting needs root"
  elif [ ! -c /dev/fuse ]; then echo "there is no /dev/fuse"
  elif [ "$1" = exfat ] && ! losetup -f >/dev/null 2>&1; then echo "there is no free loop device"
  fi
}

# Mounts a new, empty image of the medium $1 (exfat or ntfs) on the folder $2.
mount_new_image() {
  local medium=$1 folder=$2 image=$2.img loop
  mkdir -p "$folder" && rm -f "$image" && truncate -s 256M "$image" || return 1
  if [ "$medium" = exfat ]; then
    mkfs.exfat "$image" >/dev/null && loop=$(losetup -f --show "$image") || return 1
    MEDIA_LOOPS+=("$loop")
    mount.exfat-fuse "$loop" "$folder" || return 1
  else
    # With permissions, the read-only attribute (Wine keeps it in the Unix mode) is kept as on Windows.
    mkntfs --quiet --fast --force "$image" >/dev/null 2>&1 && ntfs-3g -o permissions "$image" "$folder" >/dev/null || return 1
  fi
  MEDIA_MOUNTS+=("$folder")
}

# Unmounts every medium and detaches its loop device; the scripts' exit trap calls it, failed or not.
unmount_media() {
  local folder loop
  for folder in "${MEDIA_MOUNTS[@]}"; do fusermount -u "$folder" 2>/dev/null || umount "$folder" 2>/dev/null || true; done
  for loop in "${MEDIA_LOOPS[@]}"; do losetup -d "$loop" 2>/dev/null || true; done
  MEDIA_MOUNTS=()
  MEDIA_LOOPS=()
}

# Runs the Windows-side tests that $1 selects, in the environment the further arguments set;
# prints what didn't pass and sets MEDIUM_COUNTS.
run_windows_tests() {
  local filter=$1 log status=0
  shift
  log=$(mktemp)
  env "$@" "$WINE" build/win64/tests/windows_tests.exe --gtest_color=no --gtest_filter="$filter" >"$log" 2>&1 || status=$?
  show_tests_log "$log"
  rm -f "$log"
  return "$status"
}

# Prints what didn't pass in the test program's log $1 and sets MEDIUM_COUNTS from its totals.
show_tests_log() {
  tr -d '\r' <"$1" | grep -Ev '^\[ ( {6}OK|RUN {5}) \]' || true
  MEDIUM_COUNTS="$(tr -d '\r' <"$1" | sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1 passed/p')"
  MEDIUM_COUNTS+="$(tr -d '\r' <"$1" | sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\},.*/, \1 skipped/p')"
  MEDIUM_COUNTS+="$(tr -d '\r' <"$1" | sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\},.*/, \1 FAILED/p')"
}

# One medium's layer of the emulated PC's run, whose logs and statuses scripts/test-i386 left in $1:
# its output, its counts and its status; skipped with the whole emulated PC.
show_guest_layer() {
  local layers=$1 medium=$2
  MEDIUM_COUNTS=""
  if [ "${EMULATED_PC_STATUS:-}" = "$SKIPPED" ]; then
    echo "Skipped with the emulated 32-bit PC."
    return "$SKIPPED"
  fi
  [ -f "$layers/$medium.status" ] || { echo "The emulated PC's run ended before this medium's tests."; return 1; }
  show_tests_log "$layers/$medium.log"
  return "$(cat "$layers/$medium.status")"
}

# The launcher's tests with their drive, and every folder they make, on the medium $1 (exfat or
# ntfs), mounted below $2. The tests skip what the medium can't hold.
test_launcher_on() {
  local medium=$1 folder=$2/$1 why
  MEDIUM_COUNTS=""
  why=$(why_not_mountable "$medium")
  [ -z "$why" ] || { echo "Skipped: $why."; return "$SKIPPED"; }
  mount_new_image "$medium" "$folder" || { echo "The $medium image could not be mounted."; return 1; }
  local status=0
  run_windows_tests 'LauncherTest.*' WINDOWS_TESTS_MEDIUM="$medium" \
    WINDOWS_TESTS_WORK_FOLDER="$(windows_path "$folder")" || status=$?
  unmount_media
  return "$status"
}

# The launcher started from CDs, below $1: the test lays the files out, they become an image, and
# the test runs on the image mounted.
test_launcher_on_cd() {
  local files=$1/cd-files image=$1/cd.iso folder=$1/cd why
  MEDIUM_COUNTS=""
  why=$(why_not_mountable cd)
  [ -z "$why" ] || { echo "Skipped: $why."; return "$SKIPPED"; }
  rm -rf "$files" && mkdir -p "$files" "$folder" || return 1
  echo "Laying out the CD's files in $files"
  run_windows_tests 'LauncherOnACdTest.*' WINDOWS_TESTS_CD_FILES="$(windows_path "$files")" >/dev/null ||
    { echo "The CD's files could not be laid out."; return 1; }
  echo "Making and mounting its image $image"
  genisoimage -quiet -J -joliet-long -r -o "$image" "$files" && fuseiso "$image" "$folder" ||
    { echo "The CD image could not be made or mounted."; return 1; }
  MEDIA_MOUNTS+=("$folder")
  local status=0
  run_windows_tests 'LauncherOnACdTest.*' WINDOWS_TESTS_CD="$(windows_path "$folder")" || status=$?
  unmount_media
  return "$status"
}
