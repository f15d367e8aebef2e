# Runs in the emulated 32-bit PC, from the job share: the Windows-side tests against the shipped
# programs, with a display for their error boxes.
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
wine "$work/win32/tests/windows_tests.exe" --gtest_color=no "${arguments[@]}"
status=$?
wineserver -k
exit "$status"
