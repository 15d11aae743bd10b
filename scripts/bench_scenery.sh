#!/usr/bin/env bash
# Times cutting and restoring a synthetic global-sized apt.dat against cp + sync
# of the same file, in paired rounds; prints the median and spread of the ratios
# and the peak memory.
# Usage: scripts/bench_scenery.sh [airports] [rounds] (default 30000, about 110 MB, and 5).
set -euo pipefail
cd "$(dirname "$0")/.."
AIRPORTS="${1:-30000}"
ROUNDS="${2:-5}"
# BUILD_DIR (default build) is the build folder, as for the other benchmarks.
BUILD="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target varonel-gen-aptdat varonel-scenery-bench -j2 >/dev/null
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varonel-scenery-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/tools/gen_aptdat/varonel-gen-aptdat" --airports "$AIRPORTS" --geometry 2000 --crlf \
  --out-apt "$WORK/source.dat" --out-geometry "$WORK/geometry.json"
mkdir -p "$WORK/scratch"
/usr/bin/time -f 'peak memory: %M kB (target <= 65536 kB)' \
  "$BUILD/bench/varonel-scenery-bench" "$WORK/source.dat" "$WORK/geometry.json" "$WORK/scratch" "$ROUNDS"
