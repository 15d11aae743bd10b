#!/usr/bin/env bash
# Whole-pass benchmark: lays out an X-Plane folder with a synthetic
# global-sized apt.dat (30,000 airports, about 170 MB, geometry for 2,000 of
# them) and 20 add-on packs that each define 5 of those airports again, serves
# the geometry from the stand-in server on a free loopback port, and times
# `varonel-cli suppress` and `varonel-cli restore`. Each is printed as a ratio
# to copying all those apt.dat files with cp and sync in the same run.
# Targets: suppress <= 1.5x, restore <= 0.1x.
#
# BUILD_DIR (default build) is the build folder; WORK_DIR (default a fresh
# temporary folder, removed afterwards) holds the generated files; DEVSERVER
# (default the built varonel-devserver) is the server program to run; CLI
# (default the built varonel-cli) the tool that suppresses and restores.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target varonel-gen-aptdat varonel-cli varonel-devserver -j2 >/dev/null

if [[ -n "${WORK_DIR:-}" ]]; then
  mkdir -p "$WORK_DIR"
else
  WORK_DIR=$(mktemp -d)
fi
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  [[ -n "${KEEP_WORK_DIR:-}" ]] || rm -rf "$WORK_DIR"
}
trap cleanup EXIT

GEN="$BUILD_DIR/tools/gen_aptdat/varonel-gen-aptdat"
CLI="${CLI:-$BUILD_DIR/apps/varonel-cli}"
xplane="$WORK_DIR/X-Plane 12"
data="$WORK_DIR/server-data"
global="$xplane/Global Scenery/Global Airports/Earth nav data/apt.dat"
rm -rf "$xplane" "$data" "$WORK_DIR/copy"
mkdir -p "$(dirname "$global")" "$xplane/Custom Scenery" "$xplane/Resources" "$data" "$WORK_DIR/run"
printf '12.1.0\n' >"$xplane/Resources/version.txt"
export XDG_RUNTIME_DIR="$WORK_DIR/run" LOCALAPPDATA="$WORK_DIR/data"

echo "== generating"
"$GEN" --airports 30000 --geometry 2000 --seed 1 --out-apt "$global" --out-geometry "$data/geometry.json"

# Each pack holds the blocks of 5 geometry airports, copied from the global file.
grep -o '"[A-Z0-9]*":{"bars"' "$data/geometry.json" | cut -d'"' -f2 | awk 'NR % 19 == 0' | head -100 \
  >"$WORK_DIR/pack-airports.txt"
ini="I
1000 Version
SCENERY
"
for pack in $(seq -w 1 20); do
  name="Bench Pack $pack"
  mkdir -p "$xplane/Custom Scenery/$name/Earth nav data"
  sed -n "$(( (10#$pack - 1) * 5 + 1 )),$(( 10#$pack * 5 ))p" "$WORK_DIR/pack-airports.txt" >"$WORK_DIR/wanted.txt"
  LC_ALL=C awk 'NR == FNR { wanted[$1] = 1; next }
       function flush() { if (block != "" && wanted[id]) printf "%s", block; block = ""; id = "" }
       $1 == "1" || $1 == "16" || $1 == "17" { flush(); block = $0 "\n"; id = $5; named = 0; next }
       $1 == "99" { flush(); next }
       block != "" { block = block $0 "\n"; if ($1 == "1302" && $2 == "icao_code" && !named) { id = $3; named = 1 }; next }
       END { flush() }' "$WORK_DIR/wanted.txt" "$global" >"$WORK_DIR/blocks.txt"
  { printf 'I\n1200 Bench pack\n\n'; cat "$WORK_DIR/blocks.txt"; printf '99\n'; } \
    >"$xplane/Custom Scenery/$name/Earth nav data/apt.dat"
  ini+="SCENERY_PACK Custom Scenery/$name/
"
done
printf '%s' "$ini" >"$xplane/Custom Scenery/scenery_packs.ini"
du -sh "$xplane" | sed 's/^/scenery: /'

"${DEVSERVER:-$BUILD_DIR/tools/devserver/varonel-devserver}" --port 0 --data "$data" >"$WORK_DIR/server.out" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$WORK_DIR/server.out")"
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { echo "!! the stand-in server did not start"; exit 1; }

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

sync
echo "== copying every apt.dat with cp, then sync"
t0=$(now)
mkdir -p "$WORK_DIR/copy"
cp -R "$xplane/Custom Scenery" "$xplane/Global Scenery" "$WORK_DIR/copy/"
sync
t1=$(now)
copy=$(seconds "$t0" "$t1")
echo "copy: ${copy} s"

echo "== varonel-cli suppress"
t0=$(now)
"$CLI" --xplane "$xplane" --host "127.0.0.1:$port" suppress >"$WORK_DIR/suppress.log"
t1=$(now)
suppress=$(seconds "$t0" "$t1")
grep -E '^(Suppressed|Verified|   [0-9]+ )' "$WORK_DIR/suppress.log"

echo "== varonel-cli restore"
t0=$(now)
"$CLI" --xplane "$xplane" --host "127.0.0.1:$port" restore >"$WORK_DIR/restore.log"
t1=$(now)
restore=$(seconds "$t0" "$t1")
tail -n 1 "$WORK_DIR/restore.log"

diff -r -q "$WORK_DIR/copy/Custom Scenery" "$xplane/Custom Scenery" >/dev/null &&
  diff -r -q "$WORK_DIR/copy/Global Scenery" "$xplane/Global Scenery" >/dev/null ||
  { echo "!! the restored scenery differs from the copy"; exit 1; }
echo "restored scenery is byte-identical to the copy"

echo
echo "cp + sync:  ${copy} s"
echo "suppress:   ${suppress} s   $(ratio "$suppress" "$copy")x the copy (target <= 1.5x)"
echo "restore:    ${restore} s   $(ratio "$restore" "$copy")x the copy (target <= 0.1x)"
