# Shared by the scripts: installs what they need on a fresh Debian machine, prepares a throwaway
# Wine prefix, and starts and stops a virtual display. Sourced, not run.

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
REQUIRED_PACKAGES=(cmake make g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
  binutils-mingw-w64-x86-64 googletest libgtest-dev wine wine64 xvfb xdotool zip python3 clang-format
  osslsigncode openssl acl exfatprogs exfat-fuse ntfs-3g genisoimage fuseiso)

say() { printf '\n== %s\n' "$*"; }
# The exit status of a layer the host can't run, which the summary shows as skipped.
SKIPPED=77

install_requirements() { install_packages "${REQUIRED_PACKAGES[@]}"; }

# Installs those of the named Debian packages that are missing; another install may hold the lock.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
}

# A fresh Wine prefix at $1, its wineserver kept alive until stop_wine.
start_wine() {
  use_wine_prefix "$1"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  say "Preparing the Wine prefix $WINEPREFIX"
  "$WINESERVER" -p
  initialize_wine_prefix
}

# Ends the prefix's wineserver and removes the folder it kept in the system's temporary folder.
stop_wine() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  remove_wine_server_folder "$WINEPREFIX" "$(id -u)"
}

# Removes the folder the wineserver of the prefix $1, run by user $2, kept in the system's temporary
# folder, named after the prefix's device and inode: /tmp/wine-<random>/server-<device>-<inode>
# from Debian's Wine, /tmp/.wine-<uid>/server-... from upstream's. The server must have ended.
remove_wine_server_folder() {
  local server folder
  server=server-$(stat -c '%D' "$1")-$(printf '%x' "$(stat -c '%i' "$1")")
  for folder in /tmp/wine-*/"$server" "/tmp/.wine-$2/$server"; do
    [ -d "$folder" ] || continue
    rm -rf "$folder"
    rmdir "$(dirname "$folder")" 2>/dev/null || true
  done
}

# A virtual display for the programs' error boxes, on the first free display number.
start_display() {
  local display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start" >&2
  return 1
}

stop_display() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
}

build_preset() {
  say "Building $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}
