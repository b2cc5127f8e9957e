#!/usr/bin/env bash
# Prints from the real results viewer through a real print queue on a private print
# server: a cupsd of our own with its configuration, spool, logs and socket in a temporary
# folder, and every client (lpadmin, lpstat, cupsreject, lp and the viewer's driver,
# tests/results/PrintDriver.cpp) pointed at it through CUPS_SERVER. The machine's own
# print server, its queues and its default printer are never used or changed.
#
# Cases, in order:
#   1. no default printer: Print All ends in the error box that says so;
#   2. a PDF queue (cups-pdf) as the default: Print All and Print Selection come out as
#      PDFs whose lines and page breaks (pdftotext) are where the driver's expected
#      files say;
#   3. the same queue rejecting jobs (cupsreject): Print All ends in the error box with
#      the print server's own words, the ones lp gets for the same queue;
#   4. the print server stopped (SIGSTOP) before Print All: with the printer's wait
#      bounded to a few seconds, Print All returns with the error box that names the
#      server within the bound, the window thread running under the wait cursor
#      meanwhile; then the server is continued (SIGCONT) and must answer again;
#   5. the same, the server stopped after the default printer was opened and before the
#      job is handed over (the driver stops it at that point).
#   6. the job folder that hand-over left (named for the driver's pid; the driver is gone)
#      is removed by the next print.
# Every wait is bounded and every failure says what refused. The cupsd is stopped by its
# process id, and what cups-pdf creates on the machine (its spool folder, its log, the
# PDF folder in the job user's home) is removed again, on failure too.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
driver="${RESULTS_PRINT_DRIVER:-$root/build/tests/results/results_print_driver}"
if [ ! -x "$driver" ]; then
  echo "print queue: $driver is missing (the main build makes it when WITH_GUI is ON)" >&2
  exit 1
fi

scripts/setup.sh cups printer-driver-cups-pdf poppler-utils  # installs only what is missing

queue=CasebandTest
work=$(mktemp -d /tmp/caseband-print.XXXXXX)
# Filters run as the lp user and must reach the spool folder inside.
chmod 0755 "$work"
server="$work/server"
export CUPS_SERVER="$server/cups.sock"
# Clients read client.conf and lpoptions from CUPS_SERVERROOT and from HOME (set below to
# a folder of ours): neither the machine's nor the user's may name another server or
# another default printer.
export CUPS_SERVERROOT="$server/etc"
unset LPDEST PRINTER

# cups-pdf writes each PDF to the PDF folder in the home of the job's user (root here,
# whatever HOME says), keeps its spool under /var/spool/cups-pdf and logs per queue
# under /var/log/cups. Whatever of these does not exist now is ours to remove.
outdir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
cupspdf_log="/var/log/cups/cups-pdf-${queue}_log"
ours=()
for path in "$outdir" /var/spool/cups-pdf/SPOOL "$cupspdf_log" /var/log/cups; do
  [ -e "$path" ] || ours+=("$path")
done

cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill "$cupsd_pid" 2>/dev/null || true
    kill -CONT "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$cupsd_pid" 2>/dev/null && kill -KILL "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  # Our PDFs, then the folders and the log that cups-pdf created for them.
  if [ -e "$work/start" ] && [ -d "$outdir" ]; then
    find "$outdir" -maxdepth 1 -name 'results-job_*.pdf' -newer "$work/start" -delete 2>/dev/null || true
  fi
  local i
  for ((i = ${#ours[@]} - 1; i >= 0; i--)); do
    if [ -d "${ours[i]}" ]; then rmdir "${ours[i]}" 2>/dev/null || true; else rm -f "${ours[i]}"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "print queue: $*" >&2
  if grep -qE '^[EW] ' "$server/log/error_log" 2>/dev/null; then
    echo "print queue: the private server's last errors and warnings:" >&2
    grep -E '^[EW] ' "$server/log/error_log" | tail -10 >&2
  fi
  exit 1
}

# bounded SECONDS WHAT COMMAND...: runs a client command of the print system; fails with
# WHAT and the command's own words when it refuses or does not answer in time.
bounded() {
  local seconds=$1 what=$2 status=0
  shift 2
  timeout "$seconds" "$@" >"$work/client.out" 2>&1 || status=$?
  if [ "$status" -eq 124 ]; then
    fail "$what: no answer from the private print server within $seconds s ($*)"
  elif [ "$status" -ne 0 ]; then
    fail "$what: refused: $(tr '\n' ' ' <"$work/client.out")"
  fi
}

# ---- the private print server ---------------------------------------------------------
mkdir -p "$server/etc/ppd" "$server/etc/ssl" "$server/spool/tmp" "$server/state" "$server/cache" \
  "$server/log" "$work/home" "$work/runtime"
chmod 0700 "$work/runtime"
# An empty home for every client, and Qt's runtime folder in ours.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
cat >"$server/etc/cups-files.conf" <<EOF
ServerRoot $server/etc
RequestRoot $server/spool
TempDir $server/spool/tmp
StateDir $server/state
CacheDir $server/cache
AccessLog $server/log/access_log
ErrorLog $server/log/error_log
PageLog $server/log/page_log
Printcap $server/printcap
FileDevice Yes
SystemGroup root
EOF
cat >"$server/etc/cupsd.conf" <<EOF
Listen $CUPS_SERVER
Browsing No
WebInterface No
LogLevel info
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
EOF
/usr/sbin/cupsd -f -c "$server/etc/cupsd.conf" -s "$server/etc/cups-files.conf" >"$work/cupsd.out" 2>&1 &
cupsd_pid=$!
for _ in $(seq 1 600); do
  timeout 2 lpstat -r 2>/dev/null | grep -q 'scheduler is running' && break
  kill -0 "$cupsd_pid" 2>/dev/null || fail "the private cupsd ended at start: $(cat "$work/cupsd.out")"
  sleep 0.1
done
timeout 2 lpstat -r 2>/dev/null | grep -q 'scheduler is running' ||
  fail "the private cupsd does not answer on $CUPS_SERVER within 10 s: $(cat "$work/cupsd.out")"
echo "print queue: private print server on $CUPS_SERVER (pid $cupsd_pid)"

# The viewer's driver; its output goes to the log of this stage. Its temporary folder (where
# print jobs are prepared) is one of ours, so that a job left by a hand-over that never
# finished goes with the rest of this stage.
drivertmp="$work/tmp"
mkdir -p "$drivertmp"
run_driver() {  # run_driver [--expect-error] OUT-DIR
  local status=0
  TMPDIR="$drivertmp" QT_QPA_PLATFORM=offscreen timeout 60 "$driver" "$@" || status=$?
  [ "$status" -ne 124 ] || fail "the print driver did not finish within 60 s"
  return "$status"
}

# ---- 1. no default printer -----------------------------------------------------------
mkdir -p "$work/none"
run_driver --expect-error "$work/none" >/dev/null || fail "no default printer: the viewer did not show one error box"
grep -q 'There is no default printer' "$work/none/error-box.txt" ||
  fail "no default printer: the error box says: $(cat "$work/none/error-box.txt")"
echo "print queue: no default printer: error box \"$(cat "$work/none/error-box.txt")\""

# ---- 2. a PDF queue as the default ---------------------------------------------------
# Without the pdftocairo renderer pdftotext reads the queue's PDF back as garbage.
bounded 20 "adding the queue $queue" lpadmin -p "$queue" -E -v cups-pdf:/ \
  -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftocairo \
  -o printer-error-policy=abort-job
bounded 20 "making $queue the default printer" lpadmin -d "$queue"
bounded 10 "asking for the default printer" lpstat -d
grep -q ": $queue\$" "$work/client.out" || fail "the default printer is not $queue: $(cat "$work/client.out")"

# The private server numbers its jobs from 1: a PDF of an earlier job of that name would
# be overwritten. Leave the user's files alone and say so.
if compgen -G "$outdir/results-job_*.pdf" >/dev/null; then
  fail "$outdir already holds results-job_*.pdf files that cups-pdf would overwrite; move them away first"
fi
touch "$work/start"
sleep 1  # file times have one-second steps on some file systems

run_driver "$work" || fail "Print All / Print Selection on $queue: the viewer reported an error (above)"

# Wait (bounded) for the two jobs to come out as PDF files, in job order.
pdfs=()
for _ in $(seq 1 480); do
  mapfile -t pdfs < <(find "$outdir" /var/spool/cups-pdf/ANONYMOUS -maxdepth 1 -name 'results-job_*.pdf' \
    -newer "$work/start" 2>/dev/null | awk -F'job_' '{ print $NF "\t" $0 }' | sort -n | cut -f2-)
  if [ ${#pdfs[@]} -ge 2 ] && [ -z "$(timeout 5 lpstat -o "$queue" 2>/dev/null)" ]; then break; fi
  sleep 0.5
done
if [ ${#pdfs[@]} -ne 2 ]; then
  timeout 5 lpstat -W all -o 2>&1 | tail -5 >&2
  fail "expected 2 PDFs in $outdir within 60 s, found ${#pdfs[@]}"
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

# ---- 3. the default queue rejects jobs -----------------------------------------------
bounded 20 "setting $queue to reject jobs" cupsreject "$queue"
# The print server's own words for a job sent to this queue now.
if printf 'probe\n' | timeout 20 lp -d "$queue" >"$work/lp.out" 2>&1; then
  fail "lp: $queue took a job although it rejects jobs: $(cat "$work/lp.out")"
fi
refusal=$(sed -n 's/^lp: //p' "$work/lp.out" | head -1)
[ -n "$refusal" ] || fail "lp gave no reason for the refusal: $(cat "$work/lp.out")"
mkdir -p "$work/rejecting"
run_driver --expect-error "$work/rejecting" >/dev/null ||
  fail "a rejecting queue: the viewer did not show one error box (above)"
if grep -qF -- "$refusal" "$work/rejecting/error-box.txt"; then
  echo "print queue: a rejecting queue: error box \"$(cat "$work/rejecting/error-box.txt")\""
else
  echo "print queue: a rejecting queue: the error box lacks the server's words \"$refusal\":" >&2
  cat "$work/rejecting/error-box.txt" >&2
  status=1
fi

# ---- 4. and 5. a print server that stops answering -------------------------------------
stall=3  # the printer's bound for these cases, in seconds (the program's own is 30 s)
continue_server() {
  kill -CONT "$cupsd_pid"
  bounded 20 "the print server after SIGCONT" lpstat -r
  grep -q 'scheduler is running' "$work/client.out" || fail "the print server does not answer after SIGCONT"
}
stalled_case() {  # stalled_case NAME [--stop-before-job]
  local name=$1 started ended status=0 args=(--expect-stall "$stall")
  mkdir -p "$work/$name"
  if [ "${2:-}" = --stop-before-job ]; then
    args+=(--stop-before-job "$cupsd_pid")  # the driver stops the server itself
  else
    kill -STOP "$cupsd_pid"
  fi
  started=$(date +%s%N)
  TMPDIR="$drivertmp" QT_QPA_PLATFORM=offscreen timeout 60 "$driver" "${args[@]}" "$work/$name" >"$work/$name/out" 2>&1 ||
    status=$?
  ended=$(date +%s%N)
  local state
  state=$(awk '{ print $3 }' "/proc/$cupsd_pid/stat")
  continue_server
  if [ "$status" -ne 0 ]; then
    cat "$work/$name/out" >&2
    [ "$status" -ne 124 ] || fail "$name: Print All had not returned after 60 s"
    fail "$name: Print All did not end as expected (above)"
  fi
  [ "$state" = T ] || fail "$name: the print server was not stopped"
  grep -qF "did not answer within $stall s" "$work/$name/error-box.txt" && grep -qF "$CUPS_SERVER" "$work/$name/error-box.txt" ||
    fail "$name: the error box does not name the bound and the server: $(cat "$work/$name/error-box.txt")"
  echo "print queue: $name: $(grep '^Print All returned' "$work/$name/out")"
  echo "print queue: $name: the driver ran $(( (ended - started) / 1000000 )) ms in all; error box \"$(cat "$work/$name/error-box.txt")\""
}
stalled_case "server stopped before Print All"
stalled_case "server stopped before the job" --stop-before-job

# ---- 6. the job a gone driver left behind ----------------------------------------------
# The hand-over the stopped server never answered kept its job folder, named for the
# driver's pid; that driver is gone, so the next print removes the folder (a print the
# rejecting queue refuses: it prepares its own job folder first, and removes it after).
left=$(find "$drivertmp" -mindepth 1 -maxdepth 1 -name 'caseband-print.*-??????' -printf '%f\n')
[ -n "$left" ] && [ -f "$drivertmp/$(printf '%s\n' "$left" | head -1)/job.spool" ] ||
  fail "the abandoned hand-over left no job folder caseband-print.<pid>-XXXXXX in $drivertmp: $(ls -A "$drivertmp")"
mkdir -p "$work/again"
run_driver --expect-error "$work/again" >/dev/null || fail "printing after the stalled cases: the viewer did not show one error box"
[ -z "$(ls -A "$drivertmp")" ] || fail "the next print left $(ls -A "$drivertmp") in $drivertmp"
echo "print queue: the next print removed the leftover job folder(s): $(printf '%s ' $left)"
exit $status
