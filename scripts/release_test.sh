#!/usr/bin/env bash
# The releases as a pilot meets them: scripts/release.sh packs the programs of
# the Linux and Windows builds with a throw-away key, then
#   the Debian package holds its files and fields, its programs run from an
#   unpacked copy, lintian finds no error;
#   the portable zip holds both programs and they run under Wine;
#   the installer installs silently for the user (files, shortcut, Uninstall
#   entry), the installed varonel-cli.exe runs, the installed launcher
#   refuses a newer build signed with another key and takes one signed with
#   the release key, and the silent uninstall removes exactly what the
#   installer put there.
# usage: scripts/release_test.sh LINUX_BUILD WINDOWS_BUILD
# WINEPREFIX must name a ready prefix (scripts/wine_prefix.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/devserver.sh
linux="$(realpath "$1")" windows="$(realpath "$2")"
export WINEDEBUG=-all

work="$(mktemp -d)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
user_data=""
# The prefix's user data folder trusts the test key only while this runs.
restore_key() {
  [ -n "$user_data" ] || return 0
  rm -f "$user_data/release-key.txt"
  if [ -e "$work/saved-release-key.txt" ]; then mv "$work/saved-release-key.txt" "$user_data/release-key.txt"; fi
}
trap 'stop_server; restore_key; rm -rf "$work"' EXIT
failures=0
fail() { echo "!! $*"; failures=$((failures + 1)); }
expect_in() { grep -qF -- "$2" <<<"$1" || fail "$3: \"$2\" not in:"$'\n'"$1"; }

sign_tool="$linux/tools/sign/varonel-sign"
"$sign_tool" keygen "$work/release.key" >"$work/release.pub"
"$sign_tool" keygen "$work/other.key" >/dev/null
version="$(sed -n 's/^VARONEL_VERSION:STRING=//p' "$windows/CMakeCache.txt")"
newer="9.9.9"
# release KEY VERSION DIST
release() {
  VARONEL_RELEASE_KEY="$1" VARONEL_RELEASE_BUILDS="$linux $windows" VARONEL_DIST="$3" \
    bash scripts/release.sh "$2" >"$work/release.log" 2>&1 || { cat "$work/release.log"; exit 1; }
}
release "$work/release.key" "$version" "$work/dist"
dist="$work/dist"

echo "== the release holds the five artifacts, their signatures, the feed and SHA256SUMS"
for file in "varonel-launcher_${version}_amd64.deb" "VaronelLauncher-$version-win64.zip" \
  "VaronelLauncher-$version-setup.exe" "feed/files/downloads/xplane-launcher-win-$version.exe" \
  "feed/files/downloads/xplane-launcher-linux-$version" feed/version/xplane-launcher-win.json \
  feed/version/xplane-launcher-linux.json SHA256SUMS; do
  [ -s "$dist/$file" ] || fail "dist/$file is missing"
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"
answer="$(cat "$dist/feed/version/xplane-launcher-win.json")"
expect_in "$answer" "\"version\": \"$version\"" "the Windows version answer"
expect_in "$answer" "\"url\": \"/downloads/xplane-launcher-win-$version.exe\"" "the Windows version answer"

echo "== the Debian package"
deb="$dist/varonel-launcher_${version}_amd64.deb"
info="$(dpkg-deb --info "$deb")"
for field in "Package: varonel-launcher" "Version: $version" "Architecture: amd64" "Section: utils" \
  "Depends: libcurl4, libarchive13" "libc6 (>=" "libglfw3" "Recommends: fonts-roboto-unhinted" \
  "Description: X-Plane 12 launcher that darkens default taxiway lights" " Before X-Plane 12 starts"; do
  expect_in "$info" "$field" "dpkg-deb --info"
done
contents="$(dpkg-deb --contents "$deb")"
# /usr/bin is where the launcher knows it belongs to the package manager.
for path in ./usr/bin/varonel-launcher ./usr/bin/varonel-cli ./usr/share/applications/varonel-launcher.desktop \
  ./usr/share/icons/hicolor/scalable/apps/varonel-launcher.svg ./usr/share/doc/varonel-launcher/copyright; do
  expect_in "$contents" " $path" "dpkg-deb --contents"
done
dpkg-deb -x "$deb" "$work/unpacked"
for program in varonel-launcher varonel-cli; do
  out="$("$work/unpacked/usr/bin/$program" --help 2>&1)" || fail "$program --help from the package failed"
  expect_in "$out" "usage: $program" "$program --help from the package"
done
lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings"

echo "== the portable zip"
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$dist/VaronelLauncher-$version-win64.zip")
portable="$work/zip/VaronelLauncher-$version"
for file in varonel-launcher.exe varonel-cli.exe README.txt LICENSE.txt; do
  [ -s "$portable/$file" ] || fail "the zip holds no $file"
done
for program in varonel-launcher varonel-cli; do
  out="$(wine "$portable/$program.exe" --help </dev/null 2>&1 | tr -d '\r')" || fail "$program.exe --help from the zip failed"
  expect_in "$out" "usage: $program" "$program.exe --help from the zip"
done

echo "== the installer"
# What the installer may touch: the user's programs, Start menu and Uninstall key.
local_appdata="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')")"
start_menu="$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs"
installed="$local_appdata/Programs/Varonel Launcher"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VaronelLauncher'
listing() { { find "$local_appdata/Programs" "$start_menu" 2>/dev/null || true; } | sort; }
listing >"$work/before.txt"
wine "$dist/VaronelLauncher-$version-setup.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
for file in varonel-launcher.exe varonel-cli.exe README.txt LICENSE.txt uninstall.exe; do
  [ -s "$installed/$file" ] || fail "the installer put no $file in $installed"
done
[ -s "$start_menu/Varonel Launcher.lnk" ] || fail "no Start-menu shortcut"
entry="$(wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r' || true)"
for value in "DisplayName    REG_SZ    Varonel Launcher" "DisplayVersion    REG_SZ    $version" \
  "Publisher    REG_SZ    Varonel" "DisplayIcon    REG_SZ" "UninstallString    REG_SZ" "EstimatedSize    REG_DWORD"; do
  expect_in "$entry" "$value" "the Uninstall entry"
done

# The installed programs against the stand-in server; Wine sets LOCALAPPDATA
# itself, so the test key goes into the prefix's own user data folder.
cp -R demo/xplane "$work/X-Plane 12"
user_data="$local_appdata/Varonel"
mkdir -p "$user_data"
if [ -e "$user_data/release-key.txt" ]; then cp "$user_data/release-key.txt" "$work/saved-release-key.txt"; fi
cp "$work/release.pub" "$user_data/release-key.txt"
serve() {
  stop_server
  start_devserver "$linux/tools/devserver/varonel-devserver" "$1" "$work/server.out" || exit 1
}
serve "$dist/feed"
out="$(wine "$installed/varonel-cli.exe" --xplane "Z:$work/X-Plane 12" --host "127.0.0.1:$port" status </dev/null 2>&1 |
  tr -d '\r')"
expect_in "$out" "Plugin:" "the installed varonel-cli.exe status"

# Without a display the launcher runs its start-up check, update included,
# prints the log and ends.
run_launcher() { DISPLAY= wine "$installed/varonel-launcher.exe" --host "127.0.0.1:$port" </dev/null 2>&1 | tr -d '\r'; }
cp "$installed/varonel-launcher.exe" "$work/installed.exe"
release "$work/other.key" "$newer" "$work/other"
serve "$work/other/feed"
out="$(run_launcher)"
expect_in "$out" "!! launcher update: " "a build signed with another key"
cmp -s "$installed/varonel-launcher.exe" "$work/installed.exe" || fail "a build signed with another key was put in place"
[ ! -e "$installed/varonel-launcher.exe.new" ] || fail "a refused build was left beside the launcher"

release "$work/release.key" "$newer" "$work/newer"
serve "$work/newer/feed"
out="$(run_launcher)"
expect_in "$out" "Launcher updated to $newer" "a newer build signed with the release key"
[ -e "$installed/varonel-launcher.exe.old" ] || fail "the updated launcher did not move the running build aside"
cmp -s "$installed/varonel-launcher.exe" "$work/newer/feed/files/downloads/xplane-launcher-win-$newer.exe" ||
  fail "the installed launcher is not the published build"
stop_server

echo "== the silent uninstall"
# The uninstaller runs from a copy of itself in the temporary folder and
# returns at once.
wine "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
for _ in $(seq 100); do
  [ -e "$installed" ] || break
  sleep 0.2
done
listing >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "the uninstall did not remove exactly what was installed"
if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "the Uninstall entry is still there"; fi
[ -s "$user_data/release-key.txt" ] || fail "the uninstall touched the user data folder"

if [ "$failures" -gt 0 ]; then
  echo "!! $failures check(s) failed"
  exit 1
fi
echo "every release check passed"
