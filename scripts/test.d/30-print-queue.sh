#!/usr/bin/env bash
# Prints from the real results viewer through a real print queue: starts cupsd, adds a
# PDF queue (cups-pdf) as the default printer, runs Print All and Print Selection from
# the viewer (tests/results/PrintDriver.cpp, built in build/), waits for the two PDFs and
# reads them back with pdftotext: every line and every page break must be where the
# driver's expected files say. Stops the cupsd it started, by its process id.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
driver="${RESULTS_PRINT_DRIVER:-$root/build/tests/results/results_print_driver}"
if [ ! -x "$driver" ]; then
  echo "print queue: $driver is missing (the main build makes it when WITH_GUI is ON)" >&2
  exit 1
fi

missing=()
for p in cups printer-driver-cups-pdf poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  timeout 600 apt-get update -q
  timeout 600 apt-get install -y -q -o DPkg::Lock::Timeout=300 --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

scheduler_running() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }

if scheduler_running; then
  echo "print queue: using the scheduler that is already running"
else
  mkdir -p /run/cups
  /usr/sbin/cupsd -f >"$work/cupsd.log" 2>&1 &
  cupsd_pid=$!
  for _ in $(seq 1 100); do scheduler_running && break; sleep 0.1; done
  if ! scheduler_running; then
    echo "print queue: cupsd did not start:" >&2
    cat "$work/cupsd.log" >&2
    exit 1
  fi
fi

# Without the pdftocairo renderer pdftotext reads the queue's PDF back as garbage.
timeout 30 lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
  -o pdftops-renderer-default=pdftocairo
timeout 30 lpadmin -d PDF
cancel -a PDF 2>/dev/null || true

# cups-pdf writes to the PDF folder in the home of the job's user, or to its anonymous
# folder when it does not know the user.
outdir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
anondir=/var/spool/cups-pdf/ANONYMOUS
mkdir -p "$outdir"
touch "$work/start"
sleep 1  # file times have one-second steps on some file systems

QT_QPA_PLATFORM=offscreen timeout 60 "$driver" "$work"

# Wait (bounded) for the two jobs to come out as PDF files, newest jobs last.
pdfs=()
for _ in $(seq 1 120); do
  mapfile -t pdfs < <(find "$outdir" "$anondir" -maxdepth 1 -name 'results-job_*.pdf' -newer "$work/start" \
    2>/dev/null | awk -F'job_' '{ print $NF "\t" $0 }' | sort -n | cut -f2-)
  if [ ${#pdfs[@]} -ge 2 ] && [ -z "$(lpstat -o PDF 2>/dev/null)" ]; then break; fi
  sleep 0.5
done
if [ ${#pdfs[@]} -ne 2 ]; then
  echo "print queue: expected 2 PDFs in $outdir, found ${#pdfs[@]}" >&2
  lpstat -W all -o 2>&1 | tail -5 >&2
  exit 1
fi

# pdftotext ends every page with a form feed: one "=== page" line before each page,
# then its lines without the blanks at their ends, empty lines dropped.
pages_of() {
  timeout 60 pdftotext -layout "$1" - | awk 'BEGIN { RS = "\f" }
    { print "=== page"; n = split($0, l, "\n")
      for (i = 1; i <= n; i++) { s = l[i]; gsub(/^[ \t]+|[ \t]+$/, "", s); if (s != "") print s } }'
}

status=0
check() {  # check NAME PDF EXPECTED
  pages_of "$2" >"$work/$1.txt"
  if diff -u "$3" "$work/$1.txt" >"$work/$1.diff"; then
    echo "print queue: $1: $(grep -c '^=== page' "$3") page(s), $(grep -vc '^=== page' "$3") lines as expected"
  else
    echo "print queue: $1 differs from what was expected:" >&2
    head -40 "$work/$1.diff" >&2
    status=1
  fi
}
check "Print All" "${pdfs[0]}" "$work/expected-all.txt"
check "Print Selection" "${pdfs[1]}" "$work/expected-selection.txt"
if [ -n "${KEEP_PDFS:-}" ]; then cp "${pdfs[@]}" "$KEEP_PDFS"/; fi  # a folder to keep them in
rm -f "${pdfs[@]}"
exit $status
