# Runs in the emulated 32-bit PC, from the job share: the Windows-side tests against the shipped
# programs, with a display for their error boxes; then the launcher's tests again with the drive on
# FAT32, exFAT and a CD, each a fresh image mounted with the guest kernel's own driver. Each medium's
# output and status go to layers/ on the share, for the host's summary.
set -u
sha256sum --quiet -c shipped.sha256 || exit 1
WINE=wine WINESERVER=wineserver
source /job/wine.sh
source /job/test-folders.sh
# On the disk: the hidden and system attributes are kept in extended attributes, which the
# guest kernel's tmpfs doesn't hold. The disk's changes vanish with the machine.
work=/var/tmp/work
prepare_test_folders "$work"
# Off the share, so the programs run from a local disk as they would on Windows.
cp -r win32 "$work/win32"
(cd "$work" && sha256sum --quiet -c /job/shipped.sha256) || exit 1

Xvfb :90 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X90 ] && break; sleep 0.1; done
export DISPLAY=:90
use_wine_prefix /root/wine
wineserver -p
eval "arguments=($(cat test-arguments))"
tests() { wine "$work/win32/tests/windows_tests.exe" --gtest_color=no "$@"; }
tests "${arguments[@]}"
status=$?

# The launcher's tests on the medium $1 (fat32 or exfat): a fresh 256 MB image over a loop device,
# mounted with the kernel's driver, UTF-8 names.
launcher_on_kernel_medium() {
  local medium=$1 image=/var/tmp/$1.img folder=/mnt/$1 loop
  truncate -s 256M "$image"
  case $medium in
    fat32) mkfs.vfat -F 32 "$image" >/dev/null && loop=$(losetup -f --show "$image") &&
      mount -t vfat -o utf8 "$loop" "$folder" ;;
    exfat) mkfs.exfat "$image" >/dev/null && loop=$(losetup -f --show "$image") &&
      mount -t exfat -o iocharset=utf8 "$loop" "$folder" ;;
  esac || { echo "The $medium image could not be made or mounted."; return 1; }
  local result=0
  WINDOWS_TESTS_MEDIUM=$medium WINDOWS_TESTS_WORK_FOLDER="$(windows_path "$folder")" \
    tests --gtest_filter='LauncherTest.*' || result=$?
  umount "$folder"
  losetup -d "$loop"
  return "$result"
}

# The launcher on CDs: the test lays the files out, genisoimage makes an ISO 9660/Joliet image of
# them, the kernel's isofs mounts it, and the test runs on it.
launcher_on_cd() {
  local files=/var/tmp/cd-files image=/var/tmp/cd.iso folder=/mnt/cd
  mkdir -p "$files"
  WINDOWS_TESTS_CD_FILES=$(windows_path "$files") tests --gtest_filter='LauncherOnACdTest.*' >/dev/null ||
    { echo "The CD's files could not be laid out."; return 1; }
  genisoimage -quiet -J -joliet-long -r -o "$image" "$files" && mount -t iso9660 -o loop,ro "$image" "$folder" ||
    { echo "The CD image could not be made or mounted."; return 1; }
  local result=0
  WINDOWS_TESTS_CD=$(windows_path "$folder") tests --gtest_filter='LauncherOnACdTest.*' || result=$?
  umount "$folder"
  return "$result"
}

modprobe -a loop vfat exfat isofs nls_utf8 nls_cp437 nls_iso8859-1
mkdir -p /job/layers /mnt/fat32 /mnt/exfat /mnt/cd
for layer in fat32 exfat cd; do
  if [ "$layer" = cd ]; then launcher_on_cd; else launcher_on_kernel_medium "$layer"; fi >"/job/layers/$layer.log" 2>&1
  echo $? >"/job/layers/$layer.status"
done
wineserver -k
exit "$status"
