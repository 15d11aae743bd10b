#!/usr/bin/env bash
# Readies (start) or shuts down (stop) the Wine prefix the Windows tests run
# in, or runs one test program in it (run). Starting creates the prefix on
# first use, keeps its server running so each test program starts quickly,
# and points the prefix's temporary folder at the host file system (drive Z:)
# so that host programs such as the stand-in server can read what the tests
# write there. Without a DISPLAY, starting also starts a private X server
# (Xvfb) for the session's windows, and run hands it to each program.
# usage: scripts/wine_prefix.sh PREFIX start|stop
#        scripts/wine_prefix.sh PREFIX run PROGRAM.exe [ARGUMENT...]
set -euo pipefail
export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display_file="$WINEPREFIX/../wine-display"
# The private X server of an earlier start, while it still runs.
if [ -z "${DISPLAY:-}" ] && [ -s "$display_file" ] &&
  kill -0 "$(cat "$WINEPREFIX/../wine-display.pid" 2>/dev/null || echo 0)" 2>/dev/null; then
  export DISPLAY=":$(head -n 1 "$display_file")"
fi
case "$2" in
  start)
    if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
      mkdir -p "$WINEPREFIX/.."
      rm -f "$display_file"
      # Detached from the caller's output, which CTest waits to see closed.
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
      echo $! >"$WINEPREFIX/../wine-display.pid"
      for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
      done
      [ -s "$display_file" ] && export DISPLAY=":$(head -n 1 "$display_file")"
    fi
    temp="$WINEPREFIX/../wine-temp"
    mkdir -p "$temp"
    temp="$(cd "$temp" && pwd)"
    # Wine's background processes must not hold on to the caller's output
    # (CTest waits for it to close).
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running is fine
    wine wineboot -i </dev/null >/dev/null 2>&1
    windows_temp="Z:${temp//\//\\}"
    for name in TEMP TMP; do
      wine reg add 'HKCU\Environment' /v "$name" /t REG_SZ /d "$windows_temp" /f </dev/null >/dev/null 2>&1
    done
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [ -s "$WINEPREFIX/../wine-display.pid" ]; then
      kill "$(cat "$WINEPREFIX/../wine-display.pid")" 2>/dev/null || true
      rm -f "$WINEPREFIX/../wine-display.pid" "$display_file"
    fi
    # A stand-in server whose test could not stop it (its data lies in this
    # prefix's temporary folder) goes with the prefix.
    temp="$(cd "$WINEPREFIX/.." && pwd)/wine-temp/"
    for cmdline in /proc/[0-9]*/cmdline; do
      if { tr '\0' ' ' <"$cmdline"; } 2>/dev/null | grep -q -- "varonel-devserver .*--data $temp"; then
        pid="${cmdline#/proc/}"
        kill "${pid%/cmdline}" 2>/dev/null || true
      fi
    done
    ;;
  run)
    # The output goes through a file: a console host Wine started for a child
    # the program ended can outlive it holding the program's output, and
    # CTest would wait for that until the test's time-out.
    shift 2
    out="$(mktemp)"
    rc=0
    wine "$@" </dev/null >"$out" 2>&1 || rc=$?
    cat "$out"
    rm -f "$out"
    exit "$rc"
    ;;
  *)
    echo "usage: $0 PREFIX start|stop|run" >&2
    exit 2
    ;;
esac
