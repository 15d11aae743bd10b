#!/usr/bin/env bash
# Sets up the machine (first run only does real work) and builds everything into build/.
# ccache, when installed, keeps rebuilds of unchanged files quick.
# VARONEL_WERROR=ON makes every warning an error (the test command sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARONEL_WERROR="${VARONEL_WERROR:-OFF}" "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
