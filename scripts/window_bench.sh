# Sourced by the window benchmarks (scripts/bench_window.sh for Linux,
# scripts/bench_window_windows.sh under Wine). Expects $work (a temporary
# folder) and sets xvfb_pid, server_pid and port for the caller's clean-up.
source "$(dirname "${BASH_SOURCE[0]}")/devserver.sh"

# start_display_and_server DEVSERVER: a private Xvfb (DISPLAY exported) and
# the stand-in server on the demo's data.
start_display_and_server() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  local display=""
  for _ in $(seq 200); do
    display=$(head -n1 "$work/display" 2>/dev/null || true)
    [[ -n "$display" ]] && break
    sleep 0.05
  done
  [[ -n "$display" ]] || { echo "!! Xvfb did not start"; return 1; }
  export DISPLAY=":$display"
  start_devserver "$1" demo/server-data "$work/server.out"
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# first_frames SHOT LAUNCHER...: starts the launcher 5 times, each until it
# says its first frame is drawn (it writes SHOT, the path as the program
# names it); sets `times` (ms after start) and `cpu` (ms of CPU used by then,
# for the process started) and prints nothing.
first_frames() {
  local shot=$1
  shift
  times=() cpu=()
  for _ in 1 2 3 4 5; do
    rm -f "$work/first.out"
    local start
    start=$(now_ms)
    VARONEL_SCREENSHOT="$shot" VARONEL_SCREENSHOT_AT=first "$@" >"$work/first.out" 2>&1 &
    launcher_pid=$!
    while ! grep -q '^frame drawn' "$work/first.out" 2>/dev/null; do
      kill -0 "$launcher_pid" 2>/dev/null || break
      sleep 0.005
    done
    times+=($(( $(now_ms) - start )))
    # CPU used up to then (it is still writing its PNG).
    cpu+=($(awk -v hz="$(getconf CLK_TCK)" '{print int(1000 * ($14 + $15) / hz)}' "/proc/$launcher_pid/stat" 2>/dev/null || echo "?"))
    wait "$launcher_pid" 2>/dev/null || true
    launcher_pid=""
  done
}

median_of() { printf '%s\n' "$@" | sort -n | sed -n 3p; }

# idle_share PID [PID2]: the share of one core each process used over 10 s,
# printed as "P1 P2" in per cent.
idle_share() {
  local hz before after before2=0 after2=0
  hz=$(getconf CLK_TCK)
  before=$(ticks "$1")
  [ -n "${2:-}" ] && before2=$(ticks "$2")
  sleep 10
  after=$(ticks "$1")
  [ -n "${2:-}" ] && after2=$(ticks "$2")
  awk -v d=$((after - before)) -v s=$((after2 - before2)) -v hz="$hz" \
    'BEGIN { printf "%.1f %.1f\n", 100 * d / (hz * 10), 100 * s / (hz * 10) }'
}
