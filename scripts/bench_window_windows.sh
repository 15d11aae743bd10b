#!/usr/bin/env bash
# The window benchmark for the Windows flavour: varonel-launcher.exe under
# Wine on a private Xvfb, in a Wine prefix of its own. Prints the time from
# starting it to its first drawn frame (median of 5 starts) and its CPU use
# over 10 s while it sits idle after its start-up check, as a share of one
# core, beside wineserver's. Compare with scripts/bench_window.sh (Linux).
# Targets: idle <= 1 % of one core.
#
# BUILD_DIR (default build-windows) and LINUX_BUILD_DIR (default build, for
# the stand-in server) are the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-windows}
LINUX_BUILD_DIR=${LINUX_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target varonel-launcher -j2 >/dev/null
cmake --build "$LINUX_BUILD_DIR" --target varonel-devserver -j2 >/dev/null

work=$(mktemp -d)
xvfb_pid="" server_pid="" launcher_pid=""
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  for pid in $launcher_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source scripts/window_bench.sh
start_display_and_server "$LINUX_BUILD_DIR/tools/devserver/varonel-devserver"
wine wineboot -i >/dev/null 2>&1
wineserver -p 2>/dev/null || true  # kept running: each start below costs the program, not the prefix

cp -R demo/xplane "$work/X-Plane 12"
mkdir -p "$work/data"
export LOCALAPPDATA="$work/data"
exe="$(realpath "$BUILD_DIR/apps/varonel-launcher.exe")"
launcher=(wine "$exe" --xplane "Z:$work/X-Plane 12" --host "127.0.0.1:$port")

first_frames "Z:$work/first.png" "${launcher[@]}"
echo "first frame under Wine: $(median_of "${times[@]}") ms after start (median of 5: ${times[*]} ms)"
echo "   machine load while measured: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) core(s); Wine's Direct3D on software OpenGL under Xvfb"

"${launcher[@]}" >"$work/idle.out" 2>&1 &
launcher_pid=$!
sleep 8  # the start-up check ends and the window settles (Wine compiles the shaders at start)
# The Linux process that runs the program under Wine.
pid=$(pgrep -f -n 'varonel-launcher\.exe' || true)
[ -n "$pid" ] || { echo "!! varonel-launcher.exe is not running"; cat "$work/idle.out"; exit 1; }
read -r share server_share < <(idle_share "$pid" "$(pgrep -n -x wineserver || true)")
echo "idle CPU under Wine: $share % of one core over 10 s (target <= 1 %); wineserver $server_share %"
