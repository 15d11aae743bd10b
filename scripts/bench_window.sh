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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
"$BUILD_DIR/tools/devserver/varonel-devserver" --port 0 --data demo/server-data >"$work/server.out" 2>&1 &
server_pid=$!
display="" port=""
for _ in $(seq 200); do
  display=$(head -n1 "$work/display" 2>/dev/null || true)
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")
  [[ -n "$display" && -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$display" && -n "$port" ]] || { echo "!! Xvfb or the stand-in server did not start"; exit 1; }

cp -R demo/xplane "$work/X-Plane 12"
mkdir -p "$work/run" "$work/data"
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work/run" LOCALAPPDATA="$work/data"
launcher=("$BUILD_DIR/apps/varonel-launcher" --xplane "$work/X-Plane 12" --host "127.0.0.1:$port")

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

times=() cpu=()
for i in 1 2 3 4 5; do
  rm -f "$work/first.png" "$work/first.out"
  start=$(now_ms)
  VARONEL_SCREENSHOT="$work/first.png" VARONEL_SCREENSHOT_AT=first "${launcher[@]}" >"$work/first.out" 2>&1 &
  launcher_pid=$!
  while ! grep -q '^frame drawn' "$work/first.out" 2>/dev/null; do
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.005
  done
  times+=($(( $(now_ms) - start )))
  # CPU the launcher used up to then (it is still writing its PNG).
  cpu+=($(awk -v hz="$(getconf CLK_TCK)" '{print int(1000 * ($14 + $15) / hz)}' "/proc/$launcher_pid/stat" 2>/dev/null || echo "?"))
  wait "$launcher_pid" 2>/dev/null || true
  launcher_pid=""
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "first frame: ${median} ms after start (median of 5: ${times[*]} ms; target <= 500 ms)"
echo "   CPU used by then: $(printf '%s\n' "${cpu[@]}" | sort -n | sed -n 3p) ms (median; ${cpu[*]} ms)"
echo "   machine load while measured: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) core(s); software OpenGL under Xvfb"

"${launcher[@]}" >"$work/idle.out" 2>&1 &
launcher_pid=$!
sleep 4  # the start-up check ends and the window settles
ticks() { awk '{print $14 + $15}' "/proc/$launcher_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
awk -v d=$((after - before)) -v hz="$hz" \
  'BEGIN { printf "idle CPU: %.1f %% of one core over 10 s (target <= 3 %%)\n", 100 * d / (hz * 10) }'
