#!/usr/bin/env bash
# Sets up, builds and runs the main job on the built-in demo: a stand-in map
# server on a free loopback port, a sample X-Plane 12 folder in a temporary
# place, the signed plugin package installed, a preview of the pass and a
# picture of EDDM's lights (build/demo-pictures/EDDM.svg), Update & Suppress,
# a summary, Restore originals, and a byte-for-byte check that the scenery is
# exactly as it was. With a display, the launcher's window then opens on the
# same folder and server until it is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/devserver.sh
bash scripts/build.sh --programs

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

xplane="$work/X-Plane 12"
cp -R demo/xplane "$xplane"
# The launcher's lock and settings stay inside the demo.
export XDG_RUNTIME_DIR="$work/run" LOCALAPPDATA="$work/data"
mkdir -p "$XDG_RUNTIME_DIR" "$LOCALAPPDATA"

# The published plugin: a stand-in package signed now with a throw-away key,
# as plugin ("xplane") 1.0.0, the version the answer below publishes.
# Its public half becomes the demo's release key (release-key.txt in the
# demo's user data folder); the secret half goes with the work folder.
server_data="$work/server-data"
cp -R demo/server-data "$server_data"
mkdir -p "$work/package/Varonel/lin_x64" "$work/package/Varonel/win_x64" "$server_data/files/downloads" \
  "$LOCALAPPDATA/Varonel"
head -c 4096 /dev/urandom >"$work/package/Varonel/lin_x64/Varonel.xpl"
cp "$work/package/Varonel/lin_x64/Varonel.xpl" "$work/package/Varonel/win_x64/Varonel.xpl"
package="$server_data/files/downloads/Varonel-1.0.0.zip"
(cd "$work/package" && cmake -E tar cf "$package" --format=zip Varonel)
./build/tools/sign/varonel-sign keygen "$work/demo-release.key" >"$LOCALAPPDATA/Varonel/release-key.txt"
sig="$(./build/tools/sign/varonel-sign sign "$work/demo-release.key" "$package" xplane 1.0.0)"
printf '{"version": "1.0.0", "url": "/downloads/Varonel-1.0.0.zip", "sig": "%s"}\n' "$sig" \
  >"$server_data/version/xplane.json"

start_devserver ./build/tools/devserver/varonel-devserver "$server_data" "$work/server.out" || exit 1
echo "== stand-in map server on 127.0.0.1:$port, sample X-Plane folder at $xplane"

cli() { ./build/apps/varonel-cli --xplane "$xplane" --host "127.0.0.1:$port" "$@"; }
scenery_sums() { (cd "$xplane" && find "Custom Scenery" "Global Scenery" -type f -print0 | sort -z | xargs -0 sha256sum); }

scenery_sums >"$work/before.sha256"

echo; echo "== varonel-cli packs"
cli packs
echo; echo "== varonel-cli install-plugin"
cli install-plugin
cli status | grep '^Plugin:'
echo; echo "== varonel-cli preview"
cli preview
echo; echo "== varonel-cli picture EDDM"
mkdir -p build/demo-pictures
cli picture EDDM --out build/demo-pictures/EDDM.svg
echo; echo "== varonel-cli suppress"
cli suppress | tee "$work/suppress.log"

echo; echo "== summary"
counts=$(sed -n 's/^Suppressed \([0-9]*\) airport(s) across \([0-9]*\) file(s), \([0-9]*\) exclusion(s)\.$/files cut: \2   airports: \1   exclusions: \3/p' "$work/suppress.log")
runs=$(sed -n 's/^   \([0-9]*\) light run(s) recorded.*/\1/p' "$work/suppress.log")
echo "$counts   light runs: ${runs:-0}"
echo "backups beside the cut files:"
(cd "$xplane" && find . -name '*.varonel-orig' | sed 's/^/   /')

echo; echo "== varonel-cli restore"
cli restore

echo; echo "== byte-for-byte check"
scenery_sums >"$work/after.sha256"
if diff -u "$work/before.sha256" "$work/after.sha256"; then
  echo "every scenery file is byte-identical to what it was ($(wc -l <"$work/before.sha256") files)"
else
  echo "!! the scenery is not as it was"
  exit 1
fi

if [ -n "${DISPLAY:-}" ]; then
  # Where the display cannot be opened the launcher runs its start-up check
  # without a window and prints the log.
  echo; echo "== the launcher window on the demo folder (close it to end the demo)"
  ./build/apps/varonel-launcher --xplane "$xplane" --host "127.0.0.1:$port"
fi
