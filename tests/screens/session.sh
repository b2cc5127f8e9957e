#!/usr/bin/env bash
# One run of the program on the X display $DISPLAY (a window manager already runs there),
# inside a D-Bus session of its own (dbus-run-session): starts the accessibility bus and the
# program with accessibility on, runs check_windows.py, and stops both by their process ids.
#   session.sh PROGRAM SCALE LOG-FOLDER
set -euo pipefail
program=$1 scale=$2 logs=$3
here=$(cd "$(dirname "$0")" && pwd)

bus_pid="" program_pid=""
stop() {
  local pid
  for pid in $program_pid $bus_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
}
trap stop EXIT

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$logs/at-spi.log" 2>&1 &
bus_pid=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$program" >"$logs/program.log" 2>&1 &
program_pid=$!
# The system's python3: the image's own may lack the AT-SPI bindings.
timeout 180 /usr/bin/python3 "$here/check_windows.py" "$scale" "$logs/saved-results.txt"
