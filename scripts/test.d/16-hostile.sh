#!/usr/bin/env bash
# The command line in hostile surroundings, on the real thing: outputs that are devices made
# with mknod, a FIFO, a pipe, /dev/stdout, a terminal (under script); replaced files keep
# their owner (a real ordinary user, made here) and never gain set-id bits; tables of a
# million rows in bounded memory, a reader that stops, endless and binary input; cells a
# spreadsheet would run; control characters on a terminal; leftovers of killed writes;
# --help and --version onto a full device; links another user planted in a sticky folder,
# read-only and odd outputs, rows wider than the header, tables that are not comma-separated
# UTF-8, records of 1 MiB, a slow input on a pipe and a terminal. Needs root (mknod, useradd). Everything it sets
# up (the user, folders) is undone on every way out.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
program="${CASEBAND_PROGRAM:-$root/build/app/caseband}"
if [ ! -x "$program" ]; then
  echo "hostile: $program is missing (build the caseband target)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "hostile: needs root (mknod, a test user)" >&2
  exit 1
fi
for tool in script runuser useradd userdel mknod mkfifo python3; do
  command -v "$tool" >/dev/null || { echo "hostile: $tool is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "hostile: /usr/bin/time is missing (package time)" >&2; exit 1; }

work=$(mktemp -d /tmp/caseband-hostile.XXXXXX)
chmod 0755 "$work"
# The ordinary user runs a copy: the clone may lie in a folder only root may enter (/root).
mkdir -m 0755 "$work/bin"
install -m 0755 "$program" "$work/bin/caseband"
userprogram="$work/bin/caseband"
user=""
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ -n "$user" ]; then userdel "$user" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
pass() { echo "hostile: ok: $*"; }
fail() { echo "hostile: FAILED: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

header='label,mean,sd,n,score,t,one_tailed,two_tailed,percent_below,lower_pct,upper_pct,effect_size,effect_lower,effect_upper,error'
t="$work/t.csv"
printf 'label,mean,sd,n,score\nfirst,100,15,20,70\nsecond,50,10,5,65\n' >"$t"

# ---- 1. outputs that are not regular files are written into ----------------------------
mknod -m 0666 "$work/null" c 1 3
mknod -m 0666 "$work/full" c 1 7
s=0; "$program" --table "$t" --output "$work/null" 2>"$work/err" || s=$?
check "--output onto a character device (1,3) leaves the device, exit 0" \
  test "$s" -eq 0 -a -c "$work/null" -a "$(stat -c %t,%T "$work/null")" = "1,3"
s=0; "$program" --table "$t" --output "$work/full" 2>"$work/err" || s=$?
check "--output onto a full device (1,7): exit 2, the reason, the device kept" \
  test "$s" -eq 2 -a -c "$work/full" -a "$(grep -c 'No space left on device' "$work/err")" -eq 1
out=$("$program" --table "$t" --output /dev/stdout | cat)
check "--output /dev/stdout | cat prints the table" test "$(printf %s "$out" | head -1)" = "$header" -a \
  "$(printf '%s\n' "$out" | wc -l)" -eq 3
"$program" --table "$t" --output /dev/stdout >"$work/redirected.csv"
check "--output /dev/stdout redirected to a file writes that file" test "$(wc -l <"$work/redirected.csv")" -eq 3
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo" &
reader=$!; pids+=("$reader")
"$program" --table "$t" --output "$work/fifo"
wait "$reader"
check "--output onto a FIFO: the reader gets the table, the FIFO stays" \
  test -p "$work/fifo" -a "$(wc -l <"$work/from-fifo")" -eq 3
script -q -e -c "'$program' --table '$t' --output /dev/tty" "$work/tty-typescript" >/dev/null
check "--output /dev/tty under script: the table reaches the terminal" \
  grep -q "^first,100,15,20,70" "$work/tty-typescript"
check "/dev/null is still a character device" test -c /dev/null

# ---- 2. replaced files: owner kept, never set-id ------------------------------------------
user="cbhostile$$"
useradd -M -s /usr/sbin/nologin "$user"
printf 'old\n' >"$work/theirs.csv"
chown "$user:$user" "$work/theirs.csv"
chmod 0640 "$work/theirs.csv"
"$program" --table "$t" --output "$work/theirs.csv"
check "--output onto another user's file, as root: owner, group and mode kept" \
  test "$(stat -c %U:%G:%a "$work/theirs.csv")" = "$user:$user:640" -a "$(wc -l <"$work/theirs.csv")" -eq 3
printf 'old\n' >"$work/program"
chmod 4755 "$work/program"
ln -s "$work/program" "$work/link.csv"
"$program" --table "$t" --output "$work/link.csv"
check "--output through a link to a 4755 file, as root: the file comes out 0755, the link stays" \
  test "$(stat -c %a "$work/program")" = "755" -a -L "$work/link.csv"
chmod 2755 "$work/program"
"$program" --table "$t" --output "$work/program"
check "--output onto a 2755 file: 0755" test "$(stat -c %a "$work/program")" = "755"
userhome="$work/home"
mkdir -m 0700 "$userhome"; chown "$user" "$userhome"
s=0; runuser -u "$user" -- env HOME="$userhome" "$userprogram" --table "$t" --output /dev/null 2>"$work/err" || s=$?
check "as an ordinary user, --output /dev/null writes into it (exit 0, no message)" test "$s" -eq 0 -a ! -s "$work/err"
s=0; runuser -u "$user" -- env HOME="$userhome" "$userprogram" --table "$t" --output "$work/null" 2>"$work/err" || s=$?
check "as an ordinary user, --output onto a device of mknod: written into" test "$s" -eq 0 -a -c "$work/null"

# ---- 3. tables of any size in bounded memory ----------------------------------------------
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
with open(w + "/refused.csv", "w") as f:
    f.write("label,mean,sd,n,score\n")
    f.writelines("r%d,100,0,20,70\n" % i for i in range(1000000))
with open(w + "/computed.csv", "w") as f:
    f.write("label,mean,sd,n,score\n")
    f.writelines("c%d,100,15,%d,%d\n" % (i, 5 + i % 200, 40 + i % 60) for i in range(200000))
PY
peak() {  # peak NAME WANT-STATUS COMMAND...: peak KiB of the command (stdout to NAME.out)
  local name=$1 want=$2; shift 2
  local s=0
  /usr/bin/time -f '%M %e' -o "$work/$name.time" "$@" >"$work/$name.out" 2>"$work/$name.err" || s=$?
  read -r kib seconds <<<"$(tail -1 "$work/$name.time")"
  echo "hostile: $name: exit $s, peak $kib KiB, $seconds s"
  [ "$s" -eq "$want" ]
}
if peak refused 1 "$program" --table "$work/refused.csv"; then
  check "1 million refused rows: below 100 MB, every row written" \
    test "$kib" -lt 102400 -a "$(wc -l <"$work/refused.out")" -eq 1000001
else fail "1 million refused rows: exit status"; fi
if peak computed 0 "$program" --table "$work/computed.csv" --output "$work/computed-out.csv"; then
  check "200,000 computed rows into --output: below 100 MB, every row written" \
    test "$kib" -lt 102400 -a "$(wc -l <"$work/computed-out.csv")" -eq 200001
else fail "200,000 computed rows: exit status"; fi
start=$(date +%s%N)
set +e +o pipefail
"$program" --table "$work/refused.csv" 2>"$work/head2.err" | head -2 >"$work/head2.out"
status=${PIPESTATUS[0]}
set -e -o pipefail
first=$(wc -l <"$work/head2.out")
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "hostile: head -2 of 1 million rows: exit $status, $elapsed_ms ms"
check "| head -2 on 1 million rows: two lines within 30 s, exit 141 or 0, no message" \
  test "$first" -eq 2 -a "$elapsed_ms" -lt 30000 -a \( "$status" -eq 141 -o "$status" -eq 0 \) -a ! -s "$work/head2.err"
s=0; "$program" --table "$work/computed.csv" 2>"$work/head.err" | head -1 >/dev/null || s=$?
check "| head -1: no message" test ! -s "$work/head.err"
if peak zero 2 timeout 120 "$program" --table /dev/zero; then
  check "--table /dev/zero: exit 2 within 120 s and 200 MB, a message naming the line" \
    test "$kib" -lt 204800 -a "$(grep -c 'line 1 holds a NUL byte' "$work/zero.err")" -eq 1
else fail "--table /dev/zero: exit status"; fi
python3 -c "import sys; sys.stdout.write('mean,sd,n,score\n100,15,20,70\n' + '1' * (2 << 20) + ',1,1,1\n')" >"$work/long.csv"
if peak long 2 "$program" --table "$work/long.csv"; then
  check "a line of 2 MiB: exit 2, 'line 3 is longer than 1 MiB'" grep -q 'line 3 is longer than 1 MiB' "$work/long.err"
else fail "a line of 2 MiB: exit status"; fi
# The first rows reach a pipe while the rest are computed: the first line is read back
# before the program ends.
mkfifo "$work/slow"
"$program" --table "$work/computed.csv" >"$work/slow" 2>/dev/null &
producer=$!; pids+=("$producer")
exec 7<"$work/slow"
read -r line1 <&7
running=no; kill -0 "$producer" 2>/dev/null && running=yes
exec 7<&-
wait "$producer" 2>/dev/null || true
check "the header reaches a pipe while the rows are computed" test "$line1" = "$header" -a "$running" = yes
"$program" --table "$t" --progress >/dev/null 2>"$work/progress.err"
check "--progress on a file: progress lines on standard error" grep -q '^caseband: 2 rows' "$work/progress.err"

# ---- 4. cells a spreadsheet would run -----------------------------------------------------
printf 'label,mean,sd,n,score\n=1+1,100,15,20,70\n@x,100,-5,20,-5\n' >"$work/formula.csv"
"$program" --table "$work/formula.csv" >"$work/formula.out" 2>/dev/null || true
check "a label =1+1 comes out as \"'=1+1\"; -5 stays -5" \
  test "$(sed -n 2p "$work/formula.out" | cut -c1-8)" = "\"'=1+1\"," -a \
  "$(sed -n 3p "$work/formula.out")" = "\"'@x\",100,-5,20,-5,,,,,,,,,,sd: must be greater than 0 (got -5)"
# JSON strings are not run by a spreadsheet: the label stays as it was.
"$program" --table "$work/formula.csv" --format json >"$work/formula.json" 2>/dev/null || true
check "in JSON the label =1+1 stays \"=1+1\"" grep -q '^\[\?{"label":"=1+1",' "$work/formula.json"

# ---- 5. control characters on a terminal --------------------------------------------------
printf 'label,mean,sd,n,score\n"a\033]0;retitled\007b",100,15,20,70\n' >"$work/esc.csv"
script -q -e -c "'$program' --table '$work/esc.csv'" "$work/esc-typescript" >/dev/null
check "under script, a label holding ESC does not reach the terminal as ESC" \
  test "$(grep -c $'\033' "$work/esc-typescript")" -eq 0 -a "$(grep -c 'a^\[\]0;retitled^Gb' "$work/esc-typescript")" -eq 1
# script runs its command with $SHELL, or /bin/sh when that is unset, and /bin/sh has no $'...':
# the escapes go into the arguments through small bash files, whatever shell script picks.
printf '#!/bin/bash\nexec %q --mean 1 --sd 1 --n 5 --score 2 --notes %q\n' "$program" $'x\033[2Jy' >"$work/notes.sh"
printf '#!/bin/bash\nexec %q --mean 1 --n 5 --score 2 --sd %q\n' "$program" $'\033[2J' >"$work/arg.sh"
chmod +x "$work/notes.sh" "$work/arg.sh"
script -q -e -c "'$work/notes.sh'" "$work/notes-typescript" >/dev/null
check "under script, notes holding ESC [ 2 J show as ^[[2J" \
  test "$(grep -c $'\033' "$work/notes-typescript")" -eq 0 -a "$(grep -c 'x^\[\[2Jy' "$work/notes-typescript")" -eq 1
printf 'label,mean,sd,n,score\n"a\033[2Jb\177c",100,15,20,70\n' >"$work/esc-json.csv"
script -q -e -c "'$program' --table '$work/esc-json.csv' --format json" "$work/json-typescript" >/dev/null
check "under script, a JSON table shows ESC escaped and DEL as ^?" \
  test "$(grep -c $'[\033\177]' "$work/json-typescript")" -eq 0 -a "$(grep -c 'a\\u001b\[2Jb^?c' "$work/json-typescript")" -eq 1
s=0; script -q -e -c "'$work/arg.sh'" "$work/arg-typescript" >/dev/null || s=$?
check "under script, an option's value holding ESC in a message shows as ^[[2J" \
  test "$(grep -c $'\033' "$work/arg-typescript")" -eq 0 -a "$(grep -c '(got ^\[\[2J)' "$work/arg-typescript")" -eq 1
check "a pipe keeps the bytes" test "$("$program" --table "$work/esc.csv" | grep -c $'\033')" -eq 1

# ---- 6. leftovers of killed writes -------------------------------------------------------
sh -c 'exit 0' & gone=$!; wait "$gone"
mkdir "$work/left"
printf partial >"$work/left/.out.csv.$gone-0123abcd.tmp"
printf running >"$work/left/.out.csv.$$-0123abcd.tmp"
printf theirs >"$work/left/.out.csv.$gone-89abcdef.tmp"
chown "$user" "$work/left/.out.csv.$gone-89abcdef.tmp"
printf other >"$work/left/.other.csv.$gone-0123abcd.tmp"
"$program" --table "$t" --output "$work/left/out.csv"
check "a killed write's leftover removed at the next save; a running one's, another user's, another name's kept" \
  test ! -e "$work/left/.out.csv.$gone-0123abcd.tmp" -a -e "$work/left/.out.csv.$$-0123abcd.tmp" -a \
  -e "$work/left/.out.csv.$gone-89abcdef.tmp" -a -e "$work/left/.other.csv.$gone-0123abcd.tmp"

# ---- 7. leftovers of a killed save and a killed print, at the next start of the windows ------
# A copy of the program in a folder of its own keeps its data file beside it; its print jobs
# go to TMPDIR.
mkdir -p "$work/start/prog" "$work/start/tmp" "$work/start/run"
chmod 0700 "$work/start/run"
cp "$program" "$work/start/prog/caseband"
printf partial >"$work/start/prog/.caseband.txt.$gone-0123abcd.tmp"
printf running >"$work/start/prog/.caseband.txt.$$-0123abcd.tmp"
mkdir "$work/start/tmp/caseband-print.$gone-abCD12" "$work/start/tmp/caseband-print.$$-abCD12"
printf '%%PDF report' >"$work/start/tmp/caseband-print.$gone-abCD12/job.spool"
printf '%%PDF report' >"$work/start/tmp/caseband-print.$$-abCD12/job.spool"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/start/run" TMPDIR="$work/start/tmp" \
  "$work/start/prog/caseband" >/dev/null 2>&1 &
windows=$!; pids+=("$windows")
for _ in $(seq 1 600); do
  [ -e "$work/start/prog/.caseband.txt.$gone-0123abcd.tmp" ] || break
  sleep 0.1
done
started=no; kill -0 "$windows" 2>/dev/null && started=yes
kill "$windows" 2>/dev/null || true
wait "$windows" 2>/dev/null || true
check "the windows' start removes a killed save's and a killed print's leftovers, keeps a running one's" \
  test "$started" = yes -a ! -e "$work/start/prog/.caseband.txt.$gone-0123abcd.tmp" -a \
  ! -e "$work/start/tmp/caseband-print.$gone-abCD12" -a -e "$work/start/prog/.caseband.txt.$$-0123abcd.tmp" -a \
  -e "$work/start/tmp/caseband-print.$$-abCD12/job.spool"

# ---- 8. --help and --version that cannot write ---------------------------------------------
for option in --help --version; do
  s=0; "$program" "$option" >/dev/full 2>"$work/err" || s=$?
  check "$option onto /dev/full: exit 2 and the reason on standard error" \
    test "$s" -eq 2 -a "$(grep -c 'cannot write to standard output: No space left on device' "$work/err")" -eq 1
done

# ---- 9. links of another user, read-only and odd outputs ----------------------------------
# The copy of the program in a folder anyone may enter, made at the start.
bin="$work/bin"
sticky="$work/sticky"
mkdir -m 1777 "$sticky"; chmod 1777 "$sticky"
printf 'precious\n' >"$work/victim"
mknod -m 0666 "$work/victim-device" c 1 3
runuser -u "$user" -- ln -s "$work/victim" "$sticky/out.csv"
runuser -u "$user" -- ln -s "$work/victim-device" "$sticky/device.csv"
for link in out.csv device.csv; do
  s=0; "$bin/caseband" --table "$t" --output "$sticky/$link" 2>"$work/err" || s=$?
  check "as root, --output onto another user's link $link in a sticky folder: exit 2 naming the path, nothing followed" \
    test "$s" -eq 2 -a "$(grep -c "cannot write $sticky/$link" "$work/err")" -eq 1 -a -L "$sticky/$link" -a \
    "$(cat "$work/victim")" = precious
done
check "the device the link named is still a device" test -c "$work/victim-device"
ln -s "$work/victim" "$sticky/root.csv"
s=0; "$bin/caseband" --table "$t" --output "$sticky/root.csv" 2>"$work/err" || s=$?
check "as root, --output through root's own link in the sticky folder: written through it" \
  test "$s" -eq 0 -a -L "$sticky/root.csv" -a "$(head -1 "$work/victim")" = "$header"
printf 'kept\n' >"$work/readonly.csv"; chmod 0444 "$work/readonly.csv"
s=0; "$bin/caseband" --table "$t" --output "$work/readonly.csv" 2>"$work/err" || s=$?
check "as root, --output onto a 0444 file: exit 2, 'Permission denied', the file kept" \
  test "$s" -eq 2 -a "$(grep -c 'readonly.csv: Permission denied' "$work/err")" -eq 1 -a "$(cat "$work/readonly.csv")" = kept
s=0; "$bin/caseband" --table "$t" --output "" >"$work/out" 2>"$work/err" || s=$?
check "--output \"\": exit 2, nothing written" test "$s" -eq 2 -a ! -s "$work/out" -a -s "$work/err"
cp "$t" "$work/input.csv"
s=0; "$bin/caseband" --table "$work/input.csv" --output "$work/input.csv" 2>"$work/err" || s=$?
kept=no; cmp -s "$t" "$work/input.csv" && kept=yes
check "--output naming the input table: exit 2, the input kept" \
  test "$s" -eq 2 -a "$(grep -c 'is the table being read' "$work/err")" -eq 1 -a "$kept" = yes
long="$work/$(printf 'n%.0s' $(seq 1 240)).csv"
s=0; "$bin/caseband" --table "$t" --output "$long" 2>"$work/err" || s=$?
check "a legal 244-byte output name: written (exit 0)" test "$s" -eq 0 -a "$(cat "$long" 2>/dev/null | wc -l)" -eq 3
s=0; "$bin/caseband" --table "$t" >&- 2>"$work/err" || s=$?
check "a closed standard output: exit 2, 'it was closed', never 'Invalid argument'" \
  test "$s" -eq 2 -a "$(grep -c 'cannot write standard output: it was closed' "$work/err")" -eq 1 -a \
  "$(grep -c 'Invalid argument' "$work/err")" -eq 0

# ---- 10. what the table says of itself ------------------------------------------------------
printf 'label,mean,sd,n,score\na,100,5,15,20,70\nb,100,15,20,70\n' >"$work/extra.csv"
s=0; "$bin/caseband" --table "$work/extra.csv" >"$work/extra.out" 2>/dev/null || s=$?
check "a row with more cells than the header (an unquoted decimal comma): refused, exit 1, the next row computed" \
  test "$s" -eq 1 -a "$(sed -n 2p "$work/extra.out" | grep -c 'the row has 6 cells, the header 5')" -eq 1 -a \
  "$(sed -n 3p "$work/extra.out" | grep -c ',$')" -eq 1
printf 'mean;sd;n;score\n100;15;20;70\n' >"$work/semi.csv"
printf 'sep=,\nmean,sd,n,score\n100,15,20,70\n' >"$work/sep.csv"
printf 'mean,sd,n,score\n100,15,20,70\n' | iconv -t UTF-16 >"$work/utf16.csv"
for c in "semi.csv:separated by semicolons" "sep.csv:the first line is \"sep=,\"" "utf16.csv:UTF-16"; do
  s=0; "$bin/caseband" --table "$work/${c%%:*}" 2>"$work/err" >/dev/null || s=$?
  check "${c%%:*}: exit 2, told what was found (${c#*:})" test "$s" -eq 2 -a "$(grep -cF "${c#*:}" "$work/err")" -eq 1
done

# ---- 11. records near the 1 MiB bound, and a slow input --------------------------------------
# 1,000 records of 1 MiB less 40 bytes through a pipe: in flight is bounded by bytes.
big() { python3 -c '
import sys
label = b"x" * ((1 << 20) - 40)
out = sys.stdout.buffer
out.write(b"label,mean,sd,n,score\n")
for i in range(int(sys.argv[1])):
    out.write(label + sys.argv[2].encode() + b"\n")' "$@"; }
for kind in "computed:,100,15,20,70:0" "refused:,100,0,20,70:1"; do
  IFS=: read -r name cells want <<<"$kind"
  s=0; big 1000 "$cells" | /usr/bin/time -f '%M' -o "$work/big.time" "$bin/caseband" --table - 2>/dev/null |
    wc -l >"$work/big.lines" || true
  kib=$(tail -1 "$work/big.time")
  echo "hostile: 1,000 $name records of 1 MiB: peak $kib KiB"
  check "1,000 $name records of 1 MiB: below 100 MB, every row written" \
    test "$kib" -lt 102400 -a "$(cat "$work/big.lines")" -eq 1001
done
# The rows of a slow input reach a pipe and a terminal while the input still waits: the
# second row is sent only once the first was seen.
for where in pipe terminal; do
  rm -f "$work/go" "$work/seen"
  feeder="(echo label,mean,sd,n,score; echo first,100,15,20,70; while [ ! -e '$work/go' ]; do sleep 0.05; done; echo second,100,15,20,70)"
  start=$(date +%s%N)
  if [ "$where" = pipe ]; then
    sh -c "$feeder | '$bin/caseband' --table - | cat >'$work/seen'" &
  else
    script -q -e -f -c "$feeder | '$bin/caseband' --table -" "$work/seen" >/dev/null &
  fi
  runner=$!; pids+=("$runner")
  for _ in $(seq 1 600); do grep -q '^first,' "$work/seen" 2>/dev/null && break; sleep 0.05; done
  delay_ms=$((($(date +%s%N) - start) / 1000000))
  first=$(grep -c '^first,' "$work/seen" || true)
  second=$(grep -c '^second,' "$work/seen" || true)
  touch "$work/go"
  wait "$runner" || true
  echo "hostile: slow input on a $where: the first row after $delay_ms ms"
  check "slow input on a $where: the first row written while the input waits, the second after it" \
    test "$first" -eq 1 -a "$second" -eq 0 -a "$(grep -c '^second,' "$work/seen")" -eq 1
done

if [ "$failures" -ne 0 ]; then
  echo "hostile: $failures check(s) failed" >&2
  exit 1
fi
echo "hostile: all checks passed"
