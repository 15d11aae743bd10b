#!/usr/bin/env bash
# Whole-pass benchmark: lays out an X-Plane folder with a synthetic
# global-sized apt.dat (30,000 airports, about 170 MB, geometry for 2,000 of
# them), serves the geometry from the stand-in server on a free loopback port,
# and times `varonel-cli suppress` and `varonel-cli restore` in ROUNDS paired
# runs (default 7): each round first copies the same apt.dat files with cp and
# syncs them, then suppresses and restores, and each time is taken as a ratio
# to that round's copy. Round 1 writes every cut anew; from round 2 on each
# suppress finds the cut file the last restore left in the trash and puts it
# back in place (as before every flight but the first, when the maps did not
# change). Each round also times `varonel-cli preview` before the suppress
# (the same pass in memory, writing nothing) and checks that its totals are
# the suppress's. Printed: the median ratio and its spread, round 1's
# suppress, the preview beside the suppress, and the peak memory of the
# launcher (taken in untimed runs after the rounds).
# Two layouts: the global file alone, then the pass folder (the global file
# and 20 add-on packs that each define 5 of its airports again).
# Targets: global file alone suppress <= 1.5x, restore <= 0.1x; pass folder
# suppress <= 2x, restore <= 0.15x; peak memory <= 64 MB; preview no slower
# than the suppress.
#
# BUILD_DIR (default build) is the build folder; WORK_DIR (default a fresh
# temporary folder, removed afterwards) holds the generated files; DEVSERVER
# (default the built varonel-devserver) is the server program to run; CLI
# (default the built varonel-cli) the tool that suppresses and restores;
# AIRPORTS (default 30000) sizes the global file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/devserver.sh
BUILD_DIR=${BUILD_DIR:-build}
ROUNDS=${ROUNDS:-7}
AIRPORTS=${AIRPORTS:-30000}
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
printf 'I\n1000 Version\nSCENERY\n\n' >"$xplane/Custom Scenery/scenery_packs.ini"

echo "== generating"
"$GEN" --airports "$AIRPORTS" --geometry 2000 --seed 1 --out-apt "$global" --out-geometry "$data/geometry.json"

start_devserver "${DEVSERVER:-$BUILD_DIR/tools/devserver/varonel-devserver}" "$data" "$WORK_DIR/server.out" || exit 1

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# Median, lowest and highest of the numbers on standard input.
summary() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "median %.3f (%.3f - %.3f, %d runs)", m, v[1], v[NR], NR }'; }

# Times are read from the shell's own clock ($EPOCHREALTIME): starting `date`
# for each reading added ~7 ms to every time taken, more than a whole restore.
# Its decimal point follows the locale, as does awk's reading of numbers.
export LC_NUMERIC=C

# One command's wall time in seconds on stdout. The command runs as it is:
# run under /usr/bin/time (for its peak memory) it took ~4 ms longer, a
# third of a restore, which the copy it is compared with did not pay.
timed() {
  local log=$1
  shift
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >"$log"
  t1=$EPOCHREALTIME
  seconds "$t0" "$t1"
}

# Runs the command untimed and appends its peak memory (kB) to $2.
peak() {
  local log=$1 peaks=$2
  shift 2
  /usr/bin/time -f '%M' -o "$WORK_DIR/peak.txt" "$@" >"$log"
  cat "$WORK_DIR/peak.txt" >>"$peaks"
}

# Paired rounds over the X-Plane folder as it is now; $1 names the layout, $2 the target ratios.
rounds() {
  local label=$1 targets=$2
  : >"$WORK_DIR/suppress.ratios"; : >"$WORK_DIR/preview.ratios"; : >"$WORK_DIR/restore.ratios"; : >"$WORK_DIR/copy.times"; : >"$WORK_DIR/peaks"
  du -sh --apparent-size "$xplane" | sed "s/^/== $label: /"
  sync
  for round in $(seq "$ROUNDS"); do
    rm -rf "$WORK_DIR/copy"
    sync
    local t0 t1 copy preview suppress restore
    t0=$EPOCHREALTIME
    mkdir -p "$WORK_DIR/copy"
    cp -R "$xplane/Custom Scenery" "$xplane/Global Scenery" "$WORK_DIR/copy/"
    sync
    t1=$EPOCHREALTIME
    copy=$(seconds "$t0" "$t1")
    preview=$(timed "$WORK_DIR/preview.log" "$CLI" --xplane "$xplane" --host "127.0.0.1:$port" preview)
    suppress=$(timed "$WORK_DIR/suppress.log" "$CLI" --xplane "$xplane" --host "127.0.0.1:$port" suppress)
    grep -q '^Verified' "$WORK_DIR/suppress.log" || { echo "!! suppress did not verify"; cat "$WORK_DIR/suppress.log"; exit 1; }
    [[ "$(grep '^Suppressed' "$WORK_DIR/preview.log")" == "$(grep '^Suppressed' "$WORK_DIR/suppress.log")" ]] ||
      { echo "!! the preview's totals differ from the suppress's"; cat "$WORK_DIR/preview.log"; exit 1; }
    restore=$(timed "$WORK_DIR/restore.log" "$CLI" --xplane "$xplane" --host "127.0.0.1:$port" restore)
    diff -r -q "$WORK_DIR/copy/Custom Scenery" "$xplane/Custom Scenery" >/dev/null &&
      diff -r -q "$WORK_DIR/copy/Global Scenery" "$xplane/Global Scenery" >/dev/null ||
      { echo "!! the restored scenery differs from the copy"; exit 1; }
    echo "$copy" >>"$WORK_DIR/copy.times"
    ratio "$suppress" "$copy" >>"$WORK_DIR/suppress.ratios"; echo >>"$WORK_DIR/suppress.ratios"
    ratio "$preview" "$copy" >>"$WORK_DIR/preview.ratios"; echo >>"$WORK_DIR/preview.ratios"
    ratio "$restore" "$copy" >>"$WORK_DIR/restore.ratios"; echo >>"$WORK_DIR/restore.ratios"
    echo "   round $round: cp + sync ${copy} s, preview ${preview} s, suppress ${suppress} s, restore ${restore} s"
    [[ $round == 1 ]] && first=$(ratio "$suppress" "$copy")
  done
  # Peak memory, untimed: a suppress that writes every cut anew (the trash
  # emptied first) and one that puts the earlier cuts back, each with its restore.
  rm -rf "$xplane/Resources/plugins/Varonel/trash"
  for _ in 1 2; do
    peak "$WORK_DIR/suppress.log" "$WORK_DIR/peaks" "$CLI" --xplane "$xplane" --host "127.0.0.1:$port" suppress
    peak "$WORK_DIR/restore.log" "$WORK_DIR/peaks" "$CLI" --xplane "$xplane" --host "127.0.0.1:$port" restore
  done
  grep -E '^(Suppressed|   [0-9]+ )' "$WORK_DIR/suppress.log" | head -3
  echo "restored scenery is byte-identical to the copy in every round"
  echo "cp + sync (s):     $(summary <"$WORK_DIR/copy.times")"
  echo "suppress / copy:   $(summary <"$WORK_DIR/suppress.ratios")  $targets"
  echo "   of which round 1 (no earlier cut to put back, every cut written anew): ${first}x"
  echo "preview / copy:    $(summary <"$WORK_DIR/preview.ratios")  (target: <= suppress)"
  echo "restore / copy:    $(summary <"$WORK_DIR/restore.ratios")"
  echo "peak memory:       $(sort -n "$WORK_DIR/peaks" | tail -n 1) kB (target <= 65536 kB)"
}

rounds "global file alone" "(targets: suppress <= 1.5x, restore <= 0.1x)"

# Each pack holds the blocks of 5 geometry airports, copied from the global
# file in one pass over it.
grep -o '"[A-Z0-9]*":{"bars"' "$data/geometry.json" | cut -d'"' -f2 | awk 'NR % 19 == 0' | head -100 \
  | awk '{ printf "%s %02d\n", $1, int((NR - 1) / 5) + 1 }' >"$WORK_DIR/pack-airports.txt"
ini="I
1000 Version
SCENERY
"
for pack in $(seq -w 1 20); do
  mkdir -p "$xplane/Custom Scenery/Bench Pack $pack/Earth nav data"
  printf 'I\n1200 Bench pack\n\n' >"$WORK_DIR/pack-$pack.txt"
  ini+="SCENERY_PACK Custom Scenery/Bench Pack $pack/
"
done
LC_ALL=C awk -v dir="$WORK_DIR" 'NR == FNR { pack[$1] = $2; next }
     function flush() { if (block != "" && (id in pack)) printf "%s", block >>(dir "/pack-" pack[id] ".txt"); block = ""; id = "" }
     $1 == "1" || $1 == "16" || $1 == "17" { flush(); block = $0 "\n"; id = $5; named = 0; next }
     $1 == "99" { flush(); next }
     block != "" { block = block $0 "\n"; if ($1 == "1302" && $2 == "icao_code" && !named) { id = $3; named = 1 }; next }
     END { flush() }' "$WORK_DIR/pack-airports.txt" "$global"
for pack in $(seq -w 1 20); do
  { cat "$WORK_DIR/pack-$pack.txt"; printf '99\n'; } >"$xplane/Custom Scenery/Bench Pack $pack/Earth nav data/apt.dat"
done
printf '%s' "$ini" >"$xplane/Custom Scenery/scenery_packs.ini"
echo
rounds "pass folder (global file + 20 packs)" "(targets: suppress <= 2x, restore <= 0.15x)"
