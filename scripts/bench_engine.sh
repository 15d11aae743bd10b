#!/usr/bin/env bash
# Engine benchmark: writes synthetic global-sized apt.dat files (30,000 and
# 15,000 airports, geometry for 2,000 of them) and prints, for each, the
# throughput of reading the file alone (the floor for the split), of reading
# and splitting it into airport blocks (a), of the same with the airport
# cutter on every block that has geometry, on one thread (b) and on worker
# threads as the rewrite runs it (c), the ratios b/a
# (target >= 0.8) and c/a, and the peak resident memory of the run (one
# process per size, so the two peaks show whether memory grows with the file;
# target <= 64 MB).
#
# BUILD_DIR (default build) is the build folder; WORK_DIR (default a fresh
# temporary folder, removed afterwards) holds the generated files.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target varonel-gen-aptdat varonel-engine-bench -j2 >/dev/null

if [[ -n "${WORK_DIR:-}" ]]; then
  mkdir -p "$WORK_DIR"
else
  WORK_DIR=$(mktemp -d)
  trap 'rm -rf "$WORK_DIR"' EXIT
fi

GEN="$BUILD_DIR/tools/gen_aptdat/varonel-gen-aptdat"
BENCH="$BUILD_DIR/bench/varonel-engine-bench"
for airports in 30000 15000; do
  echo "== $airports airports"
  "$GEN" --airports "$airports" --geometry 2000 --seed 1 --out-apt "$WORK_DIR/apt.dat" \
    --out-geometry "$WORK_DIR/geometry.json" --out-network "$WORK_DIR/network.json" >/dev/null
  "$BENCH" "$WORK_DIR/apt.dat" "$WORK_DIR/geometry.json" "$WORK_DIR/network.json" 3
done
