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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
"$LINUX_BUILD_DIR/tools/devserver/varonel-devserver" --port 0 --data demo/server-data >"$work/server.out" 2>&1 &
server_pid=$!
display="" port=""
for _ in $(seq 200); do
  display=$(head -n1 "$work/display" 2>/dev/null || true)
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")
  [[ -n "$display" && -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$display" && -n "$port" ]] || { echo "!! Xvfb or the stand-in server did not start"; exit 1; }
export DISPLAY=":$display"
wine wineboot -i >/dev/null 2>&1
wineserver -p 2>/dev/null || true  # kept running: each start below costs the program, not the prefix

cp -R demo/xplane "$work/X-Plane 12"
mkdir -p "$work/data"
export LOCALAPPDATA="$work/data"
exe="$(realpath "$BUILD_DIR/apps/varonel-launcher.exe")"
launcher=(wine "$exe" --xplane "Z:$work/X-Plane 12" --host "127.0.0.1:$port")

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The Linux process that runs the program under Wine.
program_pid() { pgrep -f -n 'varonel-launcher\.exe' || true; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

times=()
for i in 1 2 3 4 5; do
  rm -f "$work/first.png" "$work/first.out"
  start=$(now_ms)
  VARONEL_SCREENSHOT="Z:$work/first.png" VARONEL_SCREENSHOT_AT=first "${launcher[@]}" >"$work/first.out" 2>&1 &
  launcher_pid=$!
  while ! grep -q '^frame drawn' "$work/first.out" 2>/dev/null; do
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.005
  done
  times+=($(( $(now_ms) - start )))
  wait "$launcher_pid" 2>/dev/null || true
  launcher_pid=""
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "first frame under Wine: ${median} ms after start (median of 5: ${times[*]} ms)"
echo "   machine load while measured: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) core(s); Wine's Direct3D on software OpenGL under Xvfb"

"${launcher[@]}" >"$work/idle.out" 2>&1 &
launcher_pid=$!
sleep 8  # the start-up check ends and the window settles (Wine compiles the shaders at start)
pid=$(program_pid)
server=$(pgrep -n -x wineserver || true)
[ -n "$pid" ] || { echo "!! varonel-launcher.exe is not running"; cat "$work/idle.out"; exit 1; }
hz=$(getconf CLK_TCK)
before=$(ticks "$pid") server_before=$([ -n "$server" ] && ticks "$server" || echo 0)
sleep 10
after=$(ticks "$pid") server_after=$([ -n "$server" ] && ticks "$server" || echo 0)
awk -v d=$((after - before)) -v s=$((server_after - server_before)) -v hz="$hz" \
  'BEGIN { printf "idle CPU under Wine: %.1f %% of one core over 10 s (target <= 1 %%); wineserver %.1f %%\n", 100 * d / (hz * 10), 100 * s / (hz * 10) }'
