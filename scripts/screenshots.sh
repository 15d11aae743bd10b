#!/usr/bin/env bash
# Screenshots of the launcher's window under a private Xvfb at the screen
# sizes pilots have (1280x720, 1366x768, 1920x1080, 2560x1440), with the
# demo's X-Plane folder grown to 20 scenery packs, so the pack list, the log
# and their shares of the window can be looked at. Needs Xvfb and python3.
#
# Usage: scripts/screenshots.sh [OUTPUT_FOLDER]   (default: build/screenshots)
# BUILD_DIR (default build) is the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
out=${1:-$BUILD_DIR/screenshots}
cmake --build "$BUILD_DIR" --target varonel-launcher varonel-devserver -j2 >/dev/null
mkdir -p "$out"

work=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

# The demo's server and X-Plane folder, with 18 more packs like the one that
# needs a map picked, each with an airport of its own (K001 ... K018).
data="$work/server-data"
xp="$work/X-Plane 12"
cp -R demo/server-data "$data"
cp -R demo/xplane "$xp"
python3 - "$data" "$xp" <<'PY'
import json, shutil, sys
data, xp = sys.argv[1], sys.argv[2]
geometry = json.load(open(data + "/geometry.json"))
ini_path = xp + "/Custom Scenery/scenery_packs.ini"
ini = open(ini_path).read()
source = xp + "/Custom Scenery/KSEA Demo Area"
apt = open(source + "/Earth nav data/apt.dat").read()
lines = []
for i in range(1, 19):
    icao, name = "K%03d" % i, "Demo Field %d" % i
    geometry["airports"][icao] = geometry["airports"]["KSEA"]
    shutil.copy(data + "/publishers/KSEA.json", data + "/publishers/%s.json" % icao)
    shutil.copytree(source, xp + "/Custom Scenery/" + name)
    open(xp + "/Custom Scenery/" + name + "/Earth nav data/apt.dat", "w").write(apt.replace("KSEA", icao))
    lines.append("SCENERY_PACK Custom Scenery/%s/\n" % name)
json.dump(geometry, open(data + "/geometry.json", "w"))
open(ini_path, "w").write(ini.replace("SCENERY_PACK *GLOBAL_AIRPORTS*", "".join(lines) + "SCENERY_PACK *GLOBAL_AIRPORTS*"))
PY

"$BUILD_DIR/tools/devserver/varonel-devserver" --port 0 --data "$data" >"$work/server.out" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 200); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")
  [[ -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$port" ]] || { echo "!! the stand-in server did not start"; exit 1; }

for size in 1280x720 1366x768 1920x1080 2560x1440; do
  xvfb_out="$work/display-$size"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$xvfb_out" 2>/dev/null &
  xvfb_pid=$!
  display=""
  for _ in $(seq 200); do
    display=$(head -n1 "$xvfb_out" 2>/dev/null || true)
    [[ -n "$display" ]] && break
    sleep 0.05
  done
  mkdir -p "$work/run-$size" "$work/data"
  DISPLAY=":$display" XDG_RUNTIME_DIR="$work/run-$size" LOCALAPPDATA="$work/data" \
    VARONEL_SCREENSHOT="$out/window-$size.png" VARONEL_SCREENSHOT_AT=idle \
    "$BUILD_DIR/apps/varonel-launcher" --xplane "$xp" --host "127.0.0.1:$port" >"$work/launcher-$size.out" 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  grep -h '^screenshot: \|^!! no screenshot' "$work/launcher-$size.out" || echo "!! no screenshot at $size"
done
