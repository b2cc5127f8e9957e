#!/usr/bin/env bash
# The real program on real screens: a virtual X display (Xvfb) of a given size with a real
# window manager (openbox), the program at a given scale factor, read as the user sees it
# (the X server's window rectangles and properties, clicks and keys through xdotool) and as a
# screen reader hears it (the AT-SPI tree). tests/screens/check_windows.py holds the checks:
# both windows wholly on screen with every button inside, the viewer's decorations, the
# length rule's box clear of its field, the roles and names of windows and controls, the
# worksheet's menu bar and each window it opens by the keyboard (the covariates and power
# windows, the Options dialog) on screen, and a program that keeps a window when the viewer
# is minimized.
#
# Screens: 1920x1080 and 1280x1024 at scale 2, 1024x768 at scale 1 and at scale 2. The
# program runs from a copy in a temporary folder, so its data file is written there; Xvfb,
# openbox, the D-Bus session and the accessibility bus are stopped by their process ids.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
program="${CASEBAND_PROGRAM:-$root/build/app/caseband}"
if [ ! -x "$program" ]; then
  echo "screens: $program is missing (the main build makes it when WITH_GUI is ON)" >&2
  exit 1
fi
scripts/setup.sh xvfb xdotool x11-utils openbox dbus at-spi2-core python3-pyatspi

work=$(mktemp -d /tmp/caseband-screens.XXXXXX)
mkdir -p "$work/bin" "$work/home" "$work/runtime"
chmod 0700 "$work/runtime"
cp "$program" "$work/bin/caseband"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS

xvfb_pid="" openbox_pid=""
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
stop_display() {
  stop_pid "$openbox_pid"; openbox_pid=""
  stop_pid "$xvfb_pid"; xvfb_pid=""
}
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

status=0
run_screen() {  # run_screen WIDTHxHEIGHT SCALE
  local size=$1 scale=$2 logs="$work/logs-$1-$2"
  mkdir -p "$logs"
  rm -f "$work/bin/caseband.txt"
  echo "== screens: $size at scale $scale"
  # Xvfb picks a free display and writes its number to the descriptor given.
  exec 9>"$work/display"
  Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset >"$logs/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 9>&-
  for _ in $(seq 1 600); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ ! -s "$work/display" ]; then
    echo "screens: Xvfb did not start: $(cat "$logs/xvfb.log")" >&2
    stop_display; status=1; return
  fi
  export DISPLAY=":$(cat "$work/display")"
  openbox --sm-disable >"$logs/openbox.log" 2>&1 &
  openbox_pid=$!
  for _ in $(seq 1 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "screens: openbox did not start: $(cat "$logs/openbox.log")" >&2
    stop_display; status=1; return
  fi
  if ! dbus-run-session -- bash tests/screens/session.sh "$work/bin/caseband" "$scale" "$logs"; then
    echo "screens: $size at scale $scale FAILED; the program said:" >&2
    tail -20 "$logs/program.log" >&2
    status=1
  fi
  stop_display
}

run_screen 1920x1080 2
run_screen 1280x1024 2
run_screen 1024x768 1
run_screen 1024x768 2
exit $status
