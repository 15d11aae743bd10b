#!/usr/bin/env bash
# End to end for the Windows flavour: varonel-cli.exe under Wine suppresses
# the demo scenery against the stand-in server, and its result must equal,
# byte for byte, what the Linux varonel-cli makes of the same scenery; then
# its restore must give the demo back exactly.
# usage: scripts/e2e_windows.sh path/to/varonel-cli.exe LINUX_BUILD_DIR
# WINEPREFIX must name a ready prefix (scripts/wine_prefix.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/devserver.sh
exe="$(realpath "$1")"
linux_build="$(realpath "$2")"
export WINEDEBUG=-all

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_devserver "$linux_build/tools/devserver/varonel-devserver" demo/server-data "$work/server.out" || exit 1

# One copy of the demo per flavour, each with its own settings folder.
for flavour in linux windows; do
  mkdir -p "$work/$flavour/run" "$work/$flavour/data"
  cp -R demo/xplane "$work/$flavour/X-Plane 12"
done
linux_cli() {
  XDG_RUNTIME_DIR="$work/linux/run" LOCALAPPDATA="$work/linux/data" \
    "$linux_build/apps/varonel-cli" --xplane "$work/linux/X-Plane 12" --host "127.0.0.1:$port" "$@"
}
windows_cli() {
  # Drive Z: is the host's root folder; the tool sees the scenery there.
  wine "$exe" --xplane "Z:$work/windows/X-Plane 12" --host "127.0.0.1:$port" "$@" | tr -d '\r'
}
# The scenery and the plugin's files, without the cut marks and the manifest
# (they hold each flavour's own paths and time stamps).
scenery_sums() {
  (cd "$1" && find "Custom Scenery" "Global Scenery" Resources -type f ! -name '*.varonel-cut' \
    ! -name ftg_manifest.json -print0 |
    sort -z | xargs -0 sha256sum)
}

echo "== suppress: Linux"
linux_cli suppress >"$work/linux.log"
echo "== suppress: Windows under Wine"
windows_cli suppress >"$work/windows.log"

# The logs name each flavour's own folder; the rest must match.
sed "s|$work/linux/X-Plane 12|ROOT|g" "$work/linux.log" >"$work/linux.norm"
sed "s|Z:$work/windows/X-Plane 12|ROOT|g" "$work/windows.log" >"$work/windows.norm"
diff -u "$work/linux.norm" "$work/windows.norm" || { echo "!! the two logs differ"; exit 1; }
scenery_sums "$work/linux/X-Plane 12" >"$work/linux.sha256"
scenery_sums "$work/windows/X-Plane 12" >"$work/windows.sha256"
diff -u "$work/linux.sha256" "$work/windows.sha256" || { echo "!! the two cuts differ"; exit 1; }
grep -c 'varonel-orig' "$work/windows.sha256" | sed 's/^/backups made: /'
echo "the Windows cut is byte-identical to the Linux cut ($(wc -l <"$work/windows.sha256") files)"

echo "== restore: Windows under Wine"
windows_cli restore >"$work/restore.log"
cp -R demo/xplane "$work/pristine"
(cd "$work/pristine" && find "Custom Scenery" "Global Scenery" -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/before.sha256"
(cd "$work/windows/X-Plane 12" && find "Custom Scenery" "Global Scenery" -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/after.sha256"
diff -u "$work/before.sha256" "$work/after.sha256" || { echo "!! the restored scenery is not the demo"; cat "$work/restore.log"; exit 1; }
echo "every scenery file is back as it was"
