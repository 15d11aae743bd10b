#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# each for a set time, two at a time, on its seed corpus fuzz/corpus/TARGET/
# plus what earlier runs found (build-fuzz/corpus/TARGET/).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   # default: 30 s each, every target
#
# FUZZ_JOBS sets how many targets run at once (default 2). A finding is kept
# as build-fuzz/findings/TARGET-crash-... (replay it: build-fuzz/fuzz/fuzz-TARGET
# FILE) and makes the script exit 1. Without clang++ nothing is run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[ $# -gt 0 ] && shift
jobs=${FUZZ_JOBS:-2}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found - the fuzz targets are skipped"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVARONEL_FUZZ=ON -DVARONEL_TESTS=OFF -DVARONEL_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target varonel_fuzz >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

mkdir -p build-fuzz/findings build-fuzz/logs
run_one() {
  local target=$1
  mkdir -p "build-fuzz/corpus/$target"
  # Exit status 0: nothing found in the time given.
  local status=0
  build-fuzz/fuzz/fuzz-"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"build-fuzz/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"build-fuzz/logs/$target.status"
}

failed=0
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

printf '%-16s %12s  %s\n' target executions result
for target in "${targets[@]}"; do
  if [ "$(cat "build-fuzz/logs/$target.status")" = 0 ]; then result=ok; else result="FOUND SOMETHING - see build-fuzz/logs/$target.log"; failed=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/logs/$target.log" | tail -1 | awk '{print $2}')
  printf '%-16s %12s  %s\n' "$target" "${runs:-?}" "$result"
done
exit "$failed"
