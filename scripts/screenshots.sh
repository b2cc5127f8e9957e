#!/usr/bin/env bash
# Takes the README's two pictures of the real program on a virtual X display:
#   docs/worksheet.png  the worksheet with 100, 15, 20 and 70 typed in;
#   docs/results.png    the results viewer after Compute.
# Installs what is missing, builds build/app/caseband as scripts/run.sh does, moves a saved
# data file aside for the run (and puts it back after), and types and clicks with xdotool.
# Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${1:-}" = "--on-display" ]; then
  # ---- inside xvfb-run: drive the program and take the pictures ----
  program=$root/build/app/caseband
  "$program" >"$2/program.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT

  # No window manager runs: windows have no frame, and the keyboard focus is given by hand.
  worksheet=$(timeout 30 xdotool search --sync --onlyvisible --name '^CASEBAND\.EXE' | head -n 1)
  sleep 1
  xdotool windowfocus --sync "$worksheet"
  # The focus starts in the mean entry (no data file); Tab walks the entries in slot order.
  for value in 100 15 20 70; do
    [ "$value" = 100 ] || xdotool key --delay 50 Tab
    xdotool type --delay 60 "$value"
  done
  sleep 0.5
  import -window "$worksheet" "$root/docs/worksheet.png"

  # Compute by the keyboard: from the score entry, Tab to the notes, Tab to Compute, Space
  # presses it. Should the focus order change, no viewer appears and the search below fails.
  xdotool key --delay 80 Tab Tab space
  viewer=$(timeout 30 xdotool search --sync --onlyvisible --name '^Results viewer: ' | head -n 1)
  sleep 1
  import -window "$viewer" "$root/docs/results.png"

  kill "$pid"
  wait "$pid" 2>/dev/null || true
  trap - EXIT
  exit 0
fi

# ---- outside: packages, build, data file aside, virtual display ----
scripts/setup.sh xvfb xauth xdotool imagemagick x11-apps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_TESTS=OFF -DWITH_BENCH=OFF >/dev/null
cmake --build build -j2 --target caseband

work=$(mktemp -d)
data=$root/build/app/caseband.txt
restore() {
  rm -f "$data"
  if [ -e "$work/caseband.txt" ]; then mv "$work/caseband.txt" "$data"; fi
  rm -rf "$work"
}
trap restore EXIT
if [ -e "$data" ]; then mv "$data" "$work/caseband.txt"; fi

mkdir -p docs
# /usr/bin first: ImageMagick's import, not another program of that name.
PATH=/usr/bin:$PATH xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/screenshots.sh" --on-display "$work"
echo "docs/worksheet.png and docs/results.png written."
