#!/usr/bin/env bash
# Cross-builds the Windows flavour into build-windows/ with MinGW-w64:
# varonel-cli.exe, varonel-launcher.exe and every test program. The tests
# need the Linux build (build/, for the stand-in server): scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake --preset windows -DVARONEL_WERROR="${VARONEL_WERROR:-OFF}" "${launcher[@]}" >/dev/null
cmake --build build-windows -j"$(nproc)"
