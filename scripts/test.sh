#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs every test: the
# formatting check, the Linux flavour, then the Windows flavour cross-built
# with MinGW-w64 with its suite under Wine, then each fuzz target briefly as
# a regression net (scripts/fuzz.sh; FUZZ_SECONDS=0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
export VARONEL_WERROR=ON
bash scripts/build.sh
bash scripts/check_format.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/build_windows.sh
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
if [ "${FUZZ_SECONDS:-30}" -gt 0 ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
fi
