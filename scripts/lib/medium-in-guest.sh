# Runs in the emulated 32-bit PC, from the job share: the guest's side of the pulled-medium and
# power-cut series (scripts/lib/pulled_medium.py). It takes the host's commands from the second
# serial port, one a line, and answers on it:
#   populate <medium>  a blank stick is attached: mount it, copy the job's stick/ folder onto it,
#                      unmount it; "populated", or "failed <why>"
#   run <medium>       a stick is attached: mount it, watch its root, start the launcher from it;
#                      "started" once the watch is set, then "event <kinds> <name>" for each change
#                      of the root as it happens, and "ended <what the run printed>"
#   release            after a run: let the stick go, pulled or not; "unmounted"
#   quit
# <medium> is fat32 or exfat. The stick is mounted as Windows treats removable media by default
# (quick removal: no write cache), which Linux's sync option comes nearest to.
set -u
WINE=wine WINESERVER=wineserver
source /job/wine.sh
exec 3<>/dev/ttyS1
stty -F /dev/ttyS1 raw -echo
answer() { printf '%s\n' "$*" >&3; }

modprobe -a xhci-pci usb-storage sd_mod vfat exfat nls_utf8 nls_cp437
stick=/mnt/stick programs=/var/tmp/programs
mkdir -p "$stick" "$programs"
# Off the share: Wine can't map a program from it.
cp /job/run_program.exe "$programs/"
Xvfb :90 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X90 ] && break; sleep 0.1; done
export DISPLAY=:90 FAMBRELUNE_START_RECORD='Z:\var\tmp\starts.txt'
use_wine_prefix /root/wine
ln -sfn "$stick" "$WINEPREFIX/dosdevices/e:"
wineserver -p
# Wine's own start, once, before the first run.
wine cmd /c exit </dev/null >/dev/null 2>&1
answer ready

# Mounts the stick that was just attached (the only disk of its kind) as medium $1.
mount_stick() {
  local device=""
  for _ in $(seq 100); do
    device=$(ls /dev/sd? 2>/dev/null | head -n 1)
    [ -n "$device" ] && break
    sleep 0.1
  done
  [ -n "$device" ] || { echo "no stick appeared"; return 1; }
  case $1 in
    fat32) mount -t vfat -o utf8,sync "$device" "$stick" ;;
    exfat) mount -t exfat -o iocharset=utf8,sync "$device" "$stick" ;;
  esac
}

# Lets the stick go, pulled or not: a program left running from a pulled stick goes first, and the
# mount is detached lazily, as something may still hold a file of a pulled stick.
release_stick() {
  pkill -9 -f -i 'fambrelune\.exe' 2>/dev/null
  umount -l "$stick"
}

populate() {
  local why
  why=$(mount_stick "$1" 2>&1) || { answer "failed $why"; return; }
  cp -r /job/stick/. "$stick/" && umount "$stick" && answer populated || answer "failed copying the files"
}

run_launcher() {
  local why watcher output
  why=$(mount_stick "$1" 2>&1) || { answer "failed $why"; return; }
  rm -f /tmp/watch.log
  stdbuf -oL inotifywait -m -e create,modify,close_write,moved_from,moved_to,delete --format 'event %e %f' \
    "$stick" >&3 2>/tmp/watch.log &
  watcher=$!
  for _ in $(seq 100); do grep -q 'Watches established' /tmp/watch.log 2>/dev/null && break; sleep 0.05; done
  answer started
  # Under load Wine now and then fails to start a program at all; nothing ran then.
  for _ in 1 2 3; do
    output=$(wine "$programs/run_program.exe" 'E:\Outils\Demarreur.exe' </dev/null 2>&1 | tr -d '\r' | tr '\n' ' ')
    case $output in *"exit code"*) break ;; esac
  done
  answer "ended $output"
  kill "$watcher"
}

while read -r command medium <&3; do
  case $command in
    populate) populate "$medium" ;;
    run) run_launcher "$medium" ;;
    release) release_stick; answer unmounted ;;
    quit) break ;;
  esac
done
wineserver -k
