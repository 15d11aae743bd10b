#!/usr/bin/env bash
# Lock benchmark: the longest time the shared state's lock is held while
# `varonel-cli suppress` and `varonel-cli restore` work on the pass
# benchmark's folder (scripts/bench_pass.sh lays it out and runs them), and
# during the status refresh of `varonel-cli status` on the same folder.
# The tool is the lock-timing build (bench/lock_timing.cpp), in which every
# hold of the lock is timed. Target: every figure under 1 ms.
#
# BUILD_DIR (default build) is the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target varonel-cli-locktimed -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VARONEL_LOCK_REPORT="$work/locks.txt"
CLI="$PWD/$BUILD_DIR/bench/varonel-cli-locktimed"

WORK_DIR="$work/pass" KEEP_WORK_DIR=1 CLI="$CLI" bash scripts/bench_pass.sh
XDG_RUNTIME_DIR="$work/pass/run" LOCALAPPDATA="$work/pass/data" \
  "$CLI" --xplane "$work/pass/X-Plane 12" --host 127.0.0.1:1 status >/dev/null

echo
echo "== longest hold of the shared state's lock (target < 1 ms)"
cat "$VARONEL_LOCK_REPORT"
