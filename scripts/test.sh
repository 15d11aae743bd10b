#!/usr/bin/env bash
# Sets up, builds and runs every test, then runs each fuzz target briefly as
# a regression net (scripts/fuzz.sh; FUZZ_SECONDS=0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
if [ "${FUZZ_SECONDS:-30}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
fi
