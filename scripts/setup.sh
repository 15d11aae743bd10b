#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the releases need,
# then builds what Debian does not ship for the Windows flavour (GoogleTest,
# libsodium, simdjson, libdeflate, Dear ImGui for MinGW-w64) into the
# dependency folder.
# With --linux, only what the Linux programs need to build and run (the demo).
# Safe to run again: packages already present and libraries already built are
# left alone.
# usage: scripts/setup.sh [--linux]
set -euo pipefail
cd "$(dirname "$0")/.."

# The Linux programs: the launcher, the command-line tool, the stand-in
# server and the signing tool.
PACKAGES=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libsimdjson-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev zlib1g-dev libdeflate-dev
  libimgui-dev libglfw3-dev libgl-dev libstb-dev fonts-roboto-unhinted
  libarchive-dev libsodium-dev
)
# The tests, the Windows flavour and the releases.
FULL_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev googletest libarchive-tools xvfb openssl
  clang libclang-rt-14-dev ccache clang-format
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64
  dpkg-dev autoconf automake libtool
  nsis lintian
)
linux_only=0
[ "${1:-}" = "--linux" ] && linux_only=1
[ "$linux_only" = 1 ] || PACKAGES+=("${FULL_PACKAGES[@]}")

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Commit messages are held to a subject of at most 72 characters and a blank
# line before the body (scripts/hooks/commit-msg).
if hooks=$(git rev-parse --git-path hooks 2>/dev/null); then
  mkdir -p "$hooks"
  cp scripts/hooks/commit-msg "$hooks/commit-msg"
fi
[ "$linux_only" = 0 ] || exit 0

# ---- Libraries for the Windows flavour ---------------------------------------
# Built once per machine; VARONEL_WINDOWS_DEPS moves the folder.
DEPS="${VARONEL_WINDOWS_DEPS:-$HOME/.cache/varonel/mingw-w64}"
TOOLCHAIN="$PWD/cmake/mingw-w64.cmake"
WORK="$DEPS/.work"

# nlohmann/json is header-only; a copy beside the other libraries keeps the
# build machine's /usr/include out of the Windows build.
if [ ! -f "$DEPS/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
  mkdir -p "$DEPS/include" "$DEPS/share/cmake"
  cp -R /usr/include/nlohmann "$DEPS/include/"
  cp -R /usr/share/cmake/nlohmann_json "$DEPS/share/cmake/"
fi

if [ ! -f "$DEPS/lib/libgtest.a" ]; then
  echo "== building GoogleTest for MinGW-w64 into $DEPS"
  rm -rf "$WORK/googletest"
  cmake -S /usr/src/googletest -B "$WORK/googletest" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$DEPS" -DVARONEL_WINDOWS_DEPS="$DEPS" >/dev/null
  cmake --build "$WORK/googletest" -j"$(nproc)" >/dev/null
  cmake --install "$WORK/googletest" >/dev/null
  rm -rf "$WORK/googletest"
fi

# Debian's own source packages are built, so both flavours use the same
# releases; the source entries are added for the suites the machine installs
# from when they are missing.
fetch_source() {
  if ! apt-get source --print-uris "$1" >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/varonel-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $SUDO tee /etc/apt/sources.list.d/varonel-src.list >/dev/null
    fi
    $SUDO apt-get update -q
  fi
  apt-get source -q --download-only "$1" && dpkg-source -x ./*.dsc src
}

# Runs one library's build in $WORK/$1 with its output kept in a log that is
# shown only when the build fails.
build_dependency() {
  local name="$1"
  shift
  echo "== building $name for MinGW-w64 into $DEPS"
  rm -rf "${WORK:?}/$name"
  mkdir -p "$WORK/$name"
  local log="$WORK/$name.log"
  if ! (cd "$WORK/$name" && "$@") >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "!! $name did not build (whole log: $log)"
    exit 1
  fi
  rm -rf "${WORK:?}/$name" "$log"
}

# libsodium checks the installers' signatures.
build_libsodium() {
  fetch_source libsodium && cd src && autoreconf -fi &&
    ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$DEPS" \
      --disable-shared --enable-static --disable-dependency-tracking &&
    make -j"$(nproc)" && make install
}
[ -f "$DEPS/lib/libsodium.a" ] || build_dependency libsodium build_libsodium

# simdjson reads the geometry database.
build_simdjson() {
  fetch_source simdjson &&
    cmake -S src -B build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$DEPS" -DVARONEL_WINDOWS_DEPS="$DEPS" -DBUILD_SHARED_LIBS=OFF \
      -DSIMDJSON_DEVELOPER_MODE=OFF &&
    cmake --build build -j"$(nproc)" && cmake --install build
}
[ -f "$DEPS/lib/libsimdjson.a" ] || build_dependency simdjson build_simdjson

# libdeflate (with MinGW's zlib) decodes compressed answers, as on Linux.
# Its makefile names the static library for Windows libdeflatestatic.lib.
build_libdeflate() {
  fetch_source libdeflate && cd src &&
    make -j"$(nproc)" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar libdeflatestatic.lib &&
    mkdir -p "$DEPS/include" "$DEPS/lib" &&
    cp libdeflate.h "$DEPS/include/" && cp libdeflatestatic.lib "$DEPS/lib/libdeflate.a"
}
[ -f "$DEPS/lib/libdeflate.a" ] || build_dependency libdeflate build_libdeflate

# Dear ImGui with its Win32 and Direct3D 11 layers draws the window; the
# Debian package holds only the Linux library, so its source package is
# built here (no build system of its own: the core and the two layers are
# compiled straight into one library).
build_imgui() {
  fetch_source imgui && cd src &&
    local objects=() &&
    for source in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
      backends/imgui_impl_win32.cpp backends/imgui_impl_dx11.cpp; do
      x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -I. -c "$source" -o "$(basename "$source" .cpp).o" || return 1
      objects+=("$(basename "$source" .cpp).o")
    done &&
    x86_64-w64-mingw32-ar rcs libimgui.a "${objects[@]}" &&
    mkdir -p "$DEPS/include/imgui/backends" "$DEPS/lib" &&
    cp imgui.h imconfig.h imgui_internal.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h "$DEPS/include/imgui/" &&
    cp backends/imgui_impl_win32.h backends/imgui_impl_dx11.h "$DEPS/include/imgui/backends/" &&
    cp libimgui.a "$DEPS/lib/"
}
[ -f "$DEPS/lib/libimgui.a" ] || build_dependency imgui build_imgui

# stb writes the window's screenshots (and the tests read them back): the
# machine's headers, with their implementations compiled once.
build_stb() {
  printf '#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image.h"\n#include "stb_image_write.h"\n' >stb.c &&
    x86_64-w64-mingw32-gcc-posix -O2 -I/usr/include/stb -c stb.c -o stb.o &&
    x86_64-w64-mingw32-ar rcs libstb.a stb.o &&
    mkdir -p "$DEPS/include/stb" "$DEPS/lib" &&
    cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h "$DEPS/include/stb/" &&
    cp libstb.a "$DEPS/lib/"
}
[ -f "$DEPS/lib/libstb.a" ] || build_dependency stb build_stb
