# An emulated 32-bit PC running Debian's i386 Wine, for running the shipped 32-bit programs: this
# host's kernel refuses 32-bit code. The guest image is built from Debian's packages alone and
# cached under build/, keyed by what makes it; a job is a folder shared with the guest, whose
# job.sh the guest runs as root before powering off. The guest has no network. Sourced, not run.

GUEST_PACKAGES=(linux-image-686 kmod udev busybox-static wine wine32 xvfb xauth procps acl dosfstools exfatprogs
  genisoimage inotify-tools)
GUEST_SUITE=bookworm
# The host's own Debian mirror, as its apt sources name it.
host_debian_mirror() {
  { sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
  } 2>/dev/null | tr ' ' '\n' | grep debian | grep -v security | head -n 1 || true
}
GUEST_MIRROR=$(host_debian_mirror)
GUEST_HOST_PACKAGES=(qemu-system-x86 qemu-user-static mmdebstrap arch-test e2fsprogs cpio)
GUEST_FILES=scripts/lib/emulated-i386
# The modules the hand-made initramfs loads to reach the root file system, dependencies resolved.
GUEST_BOOT_MODULES=(virtio_pci virtio_blk crc32c_generic ext4)
GUEST_WINEPREFIX=/root/wine
# Its own name for each build: builds in other clones on this host register and remove theirs.
GUEST_BINFMT_NAME=fambrelune-build-i386-$$

install_guest_host_packages() { install_packages "${GUEST_HOST_PACKAGES[@]}"; }

# What makes the image: its packages, the functions building it and the files put in it.
guest_image_key() {
  { printf '%s\n' "${GUEST_PACKAGES[@]}" "$GUEST_SUITE" "$GUEST_MIRROR" "${GUEST_BOOT_MODULES[@]}" \
      "$GUEST_WINEPREFIX"
    declare -f build_guest_image make_guest_initramfs
    cat "$GUEST_FILES"/* scripts/lib/wine.sh; } | sha256sum | cut -c1-16
}

# The folder of the cached guest image (vmlinuz, initrd.img, root.ext4), built when missing.
GUEST_IMAGE=""
prepare_guest_image() {
  local cache=build/emulated-i386
  [ -n "$GUEST_MIRROR" ] || { echo "The host's apt sources name no Debian mirror for the guest." >&2; return 1; }
  GUEST_IMAGE=$PWD/$cache/$(guest_image_key)
  # One build at a time in this clone: a second run waits for the image the first is making.
  mkdir -p build
  local lock
  exec {lock}<build
  flock "$lock"
  if [ -f "$GUEST_IMAGE/ready" ]; then
    exec {lock}<&-
    echo "Guest image: $GUEST_IMAGE (cached)"
    return 0
  fi
  # Older images were made by other scripts or package lists.
  rm -rf "$cache"
  mkdir -p "$GUEST_IMAGE"
  local started=$SECONDS
  # A subshell for the build's EXIT trap; not under || or if, which would turn off set -e in it.
  # A failed build leaves no "ready", so the next run starts afresh.
  (build_guest_image "$GUEST_IMAGE")
  touch "$GUEST_IMAGE/ready"
  exec {lock}<&-
  echo "Guest image built in $((SECONDS - started)) s: $GUEST_IMAGE"
}

BINFMT=/proc/sys/fs/binfmt_misc
BINFMT_MOUNTED_HERE=""
GUEST_BUILD_ROOT=""

# The build's EXIT trap, failed or not: the binfmt_misc entry goes, and what the build left behind.
undo_guest_build() {
  [ -e "$BINFMT/$GUEST_BINFMT_NAME" ] && echo -1 >"$BINFMT/$GUEST_BINFMT_NAME"
  # Unmounting would remove the entries of builds running in other clones too.
  [ -n "$BINFMT_MOUNTED_HERE" ] && [ -z "$(ls "$BINFMT" | grep -Evx 'register|status')" ] && umount "$BINFMT"
  [ -n "$GUEST_BUILD_ROOT" ] && rm -rf "$GUEST_BUILD_ROOT"
  return 0
}

# Runs in a subshell, whose EXIT trap undoes what the build did to the host.
build_guest_image() {
  local image=$1 root=$1/root binfmt=$BINFMT
  GUEST_BUILD_ROOT=$root
  trap undo_guest_build EXIT
  trap 'exit 1' INT TERM HUP
  [ "$(id -u)" -eq 0 ] || { echo "Building the guest image needs root (mmdebstrap --mode=root)" >&2; return 1; }

  say "Guest root file system (Debian $GUEST_SUITE i386, its package scripts through qemu-i386-static)"
  if [ ! -e "$binfmt/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt"
    BINFMT_MOUNTED_HERE=1
  fi
  # For the build only, and fixed (F): the emulator is opened now, so it needn't be in the chroot.
  [ -e "$binfmt/$GUEST_BINFMT_NAME" ] && echo -1 >"$binfmt/$GUEST_BINFMT_NAME"
  echo ":$GUEST_BINFMT_NAME:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:/usr/bin/qemu-i386-static:F" \
    >"$binfmt/register"
  # update-initramfs takes over 15 min under qemu-user; the guest boots from a small initramfs
  # made below instead.
  local no_initramfs='chroot "$1" dpkg-divert --quiet --local --no-rename --divert /usr/sbin/update-initramfs.debian --add /usr/sbin/update-initramfs
    printf "#!/bin/sh\nexit 0\n" >"$1/usr/sbin/update-initramfs"
    chmod 755 "$1/usr/sbin/update-initramfs"'
  mmdebstrap --mode=root --arch=i386 --variant=minbase --include="$(IFS=,; echo "${GUEST_PACKAGES[*]}")" \
    --essential-hook="$no_initramfs" \
    --customize-hook="install -m 755 $PWD/$GUEST_FILES/guest-init \"\$1/sbin/guest-init\"" \
    --customize-hook='chroot "$1" apt-get clean' \
    "$GUEST_SUITE" "$root" "deb $GUEST_MIRROR $GUEST_SUITE main"
  echo -1 >"$binfmt/$GUEST_BINFMT_NAME"

  say "Guest kernel and initramfs"
  local kernel
  kernel=$(basename "$(ls "$root"/boot/vmlinuz-*)")
  cp "$root/boot/$kernel" "$image/vmlinuz"
  make_guest_initramfs "$root" "${kernel#vmlinuz-}" "$image/initrd.img"

  say "Guest disk image"
  local size_mb
  size_mb=$(($(du -sm "$root" | cut -f1) + 1536))
  rm -rf "$root/boot"/initrd* "$root/var/cache/apt"/*.bin
  mkfs.ext4 -q -L guest-root -d "$root" "$image/root.ext4" "${size_mb}M"
  rm -rf "$root"

  say "Guest Wine prefix (wineboot inside the emulated machine)"
  local job=$image/prepare-job
  mkdir -p "$job"
  cp scripts/lib/wine.sh "$job/"
  cat >"$job/job.sh" <<JOB
WINE=wine WINESERVER=wineserver
source /job/wine.sh
use_wine_prefix $GUEST_WINEPREFIX
initialize_wine_prefix
# Until the server has ended and written the registry out.
wineserver -w
test -f $GUEST_WINEPREFIX/system.reg
JOB
  run_guest_job "$image" "$job" 1200 writable
  rm -rf "$job"
}

# The initramfs: busybox, the modules that reach the root disk, and a script that mounts it.
make_guest_initramfs() {
  local root=$1 version=$2 out=$3 initramfs
  local modules=$root/lib/modules/$version
  initramfs=$(mktemp -d)
  mkdir -p "$initramfs"/{bin,dev,proc,sys,root,modules}
  cp "$root/bin/busybox" "$initramfs/bin/busybox"
  local ordered=() seen=" "
  add_module() {
    local path dependency
    path=$(grep -E "(^|/)$1\.ko(\.[a-z]+)?:" "$modules/modules.dep" | head -1)
    [ -n "$path" ] || return 0   # built into the kernel
    local file=${path%%:*}
    case "$seen" in *" $file "*) return 0 ;; esac
    for dependency in ${path#*:}; do
      dependency=$(basename "$dependency"); add_module "${dependency%%.ko*}"
    done
    seen="$seen$file "
    ordered+=("$file")
  }
  local module
  for module in "${GUEST_BOOT_MODULES[@]}"; do add_module "$module"; done
  for module in "${ordered[@]}"; do
    cp "$modules/$module" "$initramfs/modules/"
    basename "$module" >>"$initramfs/modules/order"
  done
  install -m 755 "$PWD/$GUEST_FILES/initramfs-init" "$initramfs/init"
  (cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -1) >"$out"
  rm -rf "$initramfs"
}

# The emulated machine booting the guest image $1 on the job folder $2, in GUEST_MACHINE: its disk is
# left as it was unless $3 is "writable". Its console goes to console.log in the job folder.
guest_machine() {
  local image=$1 job=$2 snapshot=on
  [ "${3:-}" = writable ] && snapshot=off
  GUEST_MACHINE=(qemu-system-i386 -accel tcg -cpu max,-smap -smp 2 -m 2G -nodefaults -nic none -display none
    -no-reboot -kernel "$image/vmlinuz" -initrd "$image/initrd.img"
    -append "console=ttyS0 quiet panic=1 init=/sbin/guest-init"
    -drive "file=$image/root.ext4,format=raw,if=virtio,snapshot=$snapshot"
    -virtfs "local,path=$job,mount_tag=job,security_model=none,id=job"
    -serial "file:$job/console.log")
}

# Boots the guest on the job folder and waits for it to power off, at most $3 seconds. The disk
# is left as it was unless $4 is "writable". Fails when the guest's job.sh failed.
run_guest_job() {
  local image=$1 job=$2 limit=$3
  rm -f "$job/job.status" "$job/job.log" "$job/console.log"
  local started=$SECONDS status=0
  guest_machine "$image" "$job" "${4:-}"
  # timeout ends the machine even when this script itself is ended first.
  timeout "$limit" "${GUEST_MACHINE[@]}" || status=$?
  [ "$status" -eq 124 ] && echo "The emulated machine did not power off within $limit s and was stopped" >&2
  echo "Emulated machine ran $((SECONDS - started)) s"
  if [ "$(cat "$job/job.status" 2>/dev/null)" != 0 ]; then
    echo "Guest job failed (status: $(cat "$job/job.status" 2>/dev/null || echo none)); its log is $job/job.log" >&2
    [ -s "$job/job.log" ] || tail -n 40 "$job/console.log" >&2
    return 1
  fi
}
