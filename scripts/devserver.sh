# Sourced by the scripts that use the stand-in map server.
# start_devserver PROGRAM DATA LOG: serves DATA on a free loopback port, its
# output in LOG; sets server_pid (for the caller's clean-up) and port.
start_devserver() {
  "$1" --port 0 --data "$2" >"$3" 2>&1 &
  server_pid=$!
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$3")"
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "!! the stand-in server did not start"
  cat "$3"
  return 1
}
