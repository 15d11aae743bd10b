#!/usr/bin/env bash
# Makes a release in dist/ (after scripts/setup.sh):
#   varonel-launcher_VERSION_amd64.deb      the Debian package (cpack)
#   VaronelLauncher-VERSION-win64.zip       the portable Windows form
#   VaronelLauncher-VERSION-setup.exe       the Windows installer (makensis)
#   feed/                                   what the server publishes for the
#     version/xplane-launcher-PLATFORM.json   launchers' self-update: per system
#     files/downloads/xplane-launcher-...     the version answer and the build
#   *.sig                                   each download's signature
#   SHA256SUMS                              over everything in dist/
# Every file is signed with the secret key in the file VARONEL_RELEASE_KEY
# names (varonel-sign keygen makes one); no key is kept in the repository.
# VERSION is the argument, else the tag on HEAD (v1.2.3 or 1.2.3), else the
# project's version in CMakeLists.txt. The programs are built with that
# version into build-release/; VARONEL_RELEASE_BUILDS="LINUX WINDOWS" packs
# the programs of two folders already built instead (the tests).
# usage: VARONEL_RELEASE_KEY=SECRET_FILE scripts/release.sh [VERSION]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

key="${VARONEL_RELEASE_KEY:-}"
if [ -z "$key" ] || [ ! -f "$key" ]; then
  echo "!! VARONEL_RELEASE_KEY must name the file of the release's secret key"
  exit 1
fi
key="$(realpath "$key")"

version="${1:-}"
if [ -z "$version" ]; then
  tag="$(git describe --tags --exact-match 2>/dev/null || true)"
  version="${tag#v}"
fi
[ -n "$version" ] || version="$(sed -n 's/^set(VARONEL_VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "!! \"$version\" is not a version number (MAJOR.MINOR.PATCH)"
  exit 1
fi

if [ -n "${VARONEL_RELEASE_BUILDS:-}" ]; then
  read -r linux windows <<<"$VARONEL_RELEASE_BUILDS"
  linux="$(realpath "$linux")" windows="$(realpath "$windows")"
else
  bash scripts/setup.sh
  linux="$root/build-release/linux" windows="$root/build-release/windows"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  common=(-DCMAKE_BUILD_TYPE=Release -DVARONEL_TESTS=OFF -DVARONEL_BENCH=OFF -DVARONEL_VERSION="$version" "${launcher[@]}")
  cmake -S . -B "$linux" "${common[@]}" >/dev/null
  cmake --build "$linux" -j"$(nproc)" --target varonel-launcher varonel-cli varonel-sign
  cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" "${common[@]}" >/dev/null
  cmake --build "$windows" -j"$(nproc)" --target varonel-launcher varonel-cli
fi
sign_tool="$linux/tools/sign/varonel-sign"
[ -x "$sign_tool" ] || sign_tool="$root/build/tools/sign/varonel-sign"

dist="${VARONEL_DIST:-$root/dist}"
rm -rf "$dist"
mkdir -p "$dist/feed/version" "$dist/feed/files/downloads"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# sign FILE NAME: the signature of FILE as NAME at this version.
sign() { "$sign_tool" sign "$key" "$1" "$2" "$version"; }

echo "== the Debian package"
(cd "$work" && cpack -G DEB --config "$linux/CPackConfig.cmake" -D CPACK_PACKAGE_VERSION="$version" \
  -D CPACK_PACKAGE_DIRECTORY="$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
cp "$work/deb/varonel-launcher_${version}_amd64.deb" "$dist/"

echo "== the portable Windows zip"
portable="$work/zip/VaronelLauncher-$version"
mkdir -p "$portable"
# Pilots get the programs without their debugging information.
for program in varonel-launcher varonel-cli; do
  x86_64-w64-mingw32-strip -o "$portable/$program.exe" "$windows/apps/$program.exe"
done
# Notepad shows Windows line ends.
sed 's/$/\r/' README.md >"$portable/README.txt"
sed 's/$/\r/' LICENSE.txt >"$portable/LICENSE.txt"
(cd "$work/zip" && cmake -E tar cf "$dist/VaronelLauncher-$version-win64.zip" --format=zip "VaronelLauncher-$version")

echo "== the Windows installer"
makensis -V2 -DVERSION="$version" -DFILES="$portable" -DSOURCE="$root" \
  -DOUTFILE="$dist/VaronelLauncher-$version-setup.exe" desktop/windows/installer.nsi

echo "== the update feed"
# The launcher downloads its own program file and checks it against the
# signature in the version answer; the download's path names the platform.
publish() {
  local platform="$1" program="$2" download
  download="$platform-$version${program##*varonel-launcher}"
  cp "$program" "$dist/feed/files/downloads/$download"
  printf '{"version": "%s", "url": "/downloads/%s", "sig": "%s"}\n' "$version" "$download" \
    "$(sign "$dist/feed/files/downloads/$download" "$platform")" >"$dist/feed/version/$platform.json"
}
strip -o "$work/varonel-launcher" "$linux/apps/varonel-launcher"
publish xplane-launcher-win "$portable/varonel-launcher.exe"
publish xplane-launcher-linux "$work/varonel-launcher"

# Each download's signature names the system it is for.
sign "$dist/varonel-launcher_${version}_amd64.deb" xplane-launcher-linux >"$dist/varonel-launcher_${version}_amd64.deb.sig"
for artifact in "$dist/VaronelLauncher-$version-win64.zip" "$dist/VaronelLauncher-$version-setup.exe"; do
  sign "$artifact" xplane-launcher-win >"$artifact.sig"
done
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
echo "== release $version in $dist"
(cd "$dist" && find . -type f -printf '   %P\n' | sort)
