#!/usr/bin/env bash
# Sets up the machine (first run only does real work) and builds everything into build/.
# With --programs, sets up and builds only the four programs (the launcher,
# the command-line tool, the stand-in server, the signing tool): what the
# demo and the releases run.
# ccache, when installed, keeps rebuilds of unchanged files quick.
# VARONEL_WERROR=ON makes every warning an error (the test command sets it).
# usage: scripts/build.sh [--programs]
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if [ "${1:-}" = "--programs" ]; then
  bash scripts/setup.sh --linux
  parts=(-DVARONEL_TESTS=OFF -DVARONEL_BENCH=OFF)
  targets=(--target varonel-launcher varonel-cli varonel-devserver varonel-sign)
else
  bash scripts/setup.sh
  parts=(-DVARONEL_TESTS=ON -DVARONEL_BENCH=ON)
  targets=()
fi
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARONEL_WERROR="${VARONEL_WERROR:-OFF}" "${parts[@]}" "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
