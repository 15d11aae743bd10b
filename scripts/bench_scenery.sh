#!/usr/bin/env bash
# Times cutting and restoring a synthetic global-sized apt.dat against cp + sync
# of the same file. Usage: scripts/bench_scenery.sh [airports] (default 30000, about 110 MB).
set -euo pipefail
cd "$(dirname "$0")/.."
AIRPORTS="${1:-30000}"
# BUILD_DIR (default build) is the build folder, as for the other benchmarks.
BUILD="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target varonel-gen-aptdat varonel-scenery-bench -j2 >/dev/null
WORK="$(mktemp -d "${TMPDIR:-/tmp}/varonel-scenery-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/tools/gen_aptdat/varonel-gen-aptdat" --airports "$AIRPORTS" --geometry 2000 --crlf \
  --out-apt "$WORK/source.dat" --out-geometry "$WORK/geometry.json"
mkdir -p "$WORK/scratch"
"$BUILD/bench/varonel-scenery-bench" "$WORK/source.dat" "$WORK/geometry.json" "$WORK/scratch"
