#!/usr/bin/env bash
# Window benchmark under a private Xvfb: the time from starting
# varonel-launcher to its first drawn frame (median of 5 starts), and the launcher's CPU use over 10 s while it sits idle
# after its start-up check, as a share of one core.
# Targets: first frame <= 0.5 s, idle <= 3 % of one core.
#
# BUILD_DIR (default build) is the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target varonel-launcher varonel-devserver -j2 >/dev/null

work=$(mktemp -d)
xvfb_pid="" server_pid="" launcher_pid=""
cleanup() {
  for pid in $launcher_pid $server_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
source scripts/window_bench.sh
start_display_and_server "$BUILD_DIR/tools/devserver/varonel-devserver"

cp -R demo/xplane "$work/X-Plane 12"
mkdir -p "$work/run" "$work/data"
export XDG_RUNTIME_DIR="$work/run" LOCALAPPDATA="$work/data"
launcher=("$BUILD_DIR/apps/varonel-launcher" --xplane "$work/X-Plane 12" --host "127.0.0.1:$port")

first_frames "$work/first.png" "${launcher[@]}"
echo "first frame: $(median_of "${times[@]}") ms after start (median of 5: ${times[*]} ms; target <= 500 ms)"
echo "   CPU used by then: $(median_of "${cpu[@]}") ms (median; ${cpu[*]} ms)"
echo "   machine load while measured: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) core(s); software OpenGL under Xvfb"

"${launcher[@]}" >"$work/idle.out" 2>&1 &
launcher_pid=$!
sleep 4  # the start-up check ends and the window settles
read -r share _ < <(idle_share "$launcher_pid")
echo "idle CPU: $share % of one core over 10 s (target <= 3 %)"
