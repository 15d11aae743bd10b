#!/usr/bin/env bash
# Hostile-server benchmark: runs `varonel-cli refresh` and `varonel-cli
# install-plugin` against the stand-in server misbehaving on purpose, and
# prints for each answer the launcher's peak memory (/usr/bin/time), how long
# it took and the line it gave up with. Target: every peak under 300 MB, a
# dripping server given up within a minute.
#
#   the geometry: a few bytes of gzip whose trailer claims 500 MiB; 500 MiB of
#   spaces gzipped with an honest trailer; a 4 GiB gzip bomb; an endless body
#   at full speed; the answer one byte a second
#   the plugin package: a 600 MB download
#
# Then the honest geometry of the pass benchmark (2,000 airports, about 5 MB
# of JSON, 2 MB gzipped) in ROUNDS paired runs (default 15) of `refresh`
# with this build's tool and with BEFORE (another build's varonel-cli, when
# given): the median time of each.
#
# BUILD_DIR (default build) is the build folder; CLI (default the built
# varonel-cli) the tool measured.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/devserver.sh
BUILD_DIR=${BUILD_DIR:-build}
ROUNDS=${ROUNDS:-15}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target varonel-gen-aptdat varonel-cli varonel-devserver -j2 >/dev/null
CLI="${CLI:-$BUILD_DIR/apps/varonel-cli}"

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

xplane="$work/X-Plane 12"
data="$work/server-data"
cp -R demo/xplane "$xplane"
cp -R demo/server-data "$data"
mkdir -p "$work/run" "$work/data"
export XDG_RUNTIME_DIR="$work/run" LOCALAPPDATA="$work/data"
printf '{"version": "9.0.0", "url": "/downloads/Varonel-9.0.0.zip", "sig": "c2ln"}\n' >"$data/version/xplane.json"
start_devserver "$BUILD_DIR/tools/devserver/varonel-devserver" "$data" "$work/server.out" || exit 1

# measure TITLE FAULTS COMMAND...: peak memory, time and the "!!" line of one run.
measure() {
  local title="$1" faults="$2"
  shift 2
  printf '%s\n' "$faults" >"$data/faults.json"
  /usr/bin/time -f '%M %e' -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1 || true
  read -r kb seconds < <(tail -n 1 "$work/time.txt")
  printf '%-44s %6d MB %7.1f s   %s\n' "$title" $((kb / 1024)) "$seconds" \
    "$(grep -m1 '^!!' "$work/out.txt" || echo '(no "!!" line)')"
}
cli=("$CLI" --xplane "$xplane" --host "127.0.0.1:$port")

echo "== hostile answers (peak memory, time, the line it gave up with)"
G=/api/suppress/geometry
measure "geometry: 24-byte gzip claiming 500 MiB" "{\"$G\": {\"mode\": \"lying-gzip\", \"bytes\": 524288000}}" "${cli[@]}" refresh
measure "geometry: 500 MiB of spaces, honest trailer" "{\"$G\": {\"mode\": \"bomb\", \"fill\": \" \", \"bytes\": 524288000}}" "${cli[@]}" refresh
measure "geometry: 4 GiB gzip bomb" "{\"$G\": {\"mode\": \"bomb\", \"bytes\": 4294967296}}" "${cli[@]}" refresh
measure "geometry: endless body at full speed" "{\"$G\": {\"mode\": \"flood\"}}" "${cli[@]}" refresh
measure "plugin package: 600 MB download" \
  '{"/downloads/Varonel-9.0.0.zip": {"mode": "flood", "bytes": 629145600}}' "${cli[@]}" install-plugin
measure "geometry: one byte a second" "{\"$G\": {\"mode\": \"drip\", \"ms\": 1000}}" "${cli[@]}" refresh
printf '{}\n' >"$data/faults.json"

echo
echo "== the honest geometry of the pass benchmark, \`refresh\` (median of $ROUNDS)"
"$BUILD_DIR/tools/gen_aptdat/varonel-gen-aptdat" --airports 30000 --geometry 2000 --seed 1 \
  --out-apt "$work/apt.dat" --out-geometry "$data/geometry.json" >/dev/null
rm -f "$work/apt.dat"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
"$CLI" "${cli[@]:1}" refresh >/dev/null  # the server compresses the document once, untimed
: >"$work/now.txt"
: >"$work/before.txt"
for _ in $(seq "$ROUNDS"); do
  for which in now before; do
    tool="$CLI"
    [[ "$which" == before ]] && tool="${BEFORE:-}"
    [[ -n "$tool" ]] || continue
    start=$(date +%s.%N)
    "$tool" "${cli[@]:1}" refresh >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }' >>"$work/$which.txt"
  done
done
echo "this build:  $(median <"$work/now.txt") ms"
[[ -n "${BEFORE:-}" ]] && echo "BEFORE:      $(median <"$work/before.txt") ms"
true
