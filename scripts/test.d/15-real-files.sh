#!/usr/bin/env bash
# The data paths under real conditions, driven through the real worksheet and viewer
# (tests/worksheet/DataPathsDriver.cpp, built in build/): Save Output and the data file on
# a full tmpfs and with a failing sync; an ordinary user (created here) with read-only,
# foreign and private data files, leftovers of other users and a program folder owned by
# root; two copies computing at once, one slowed in its sync; huge data files at start-up;
# a comma locale; links another user planted in a sticky folder. Needs root (mount, useradd). Everything it sets up (mounts, the user,
# folders) is undone on every way out.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
driver="${DATAPATHS_DRIVER:-$root/build/tests/worksheet/datapaths_driver}"
if [ ! -x "$driver" ]; then
  echo "real files: $driver is missing (the main build makes it when WITH_GUI is ON)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "real files: needs root (tmpfs mounts, a test user)" >&2
  exit 1
fi
for tool in strace runuser useradd userdel mount umount; do
  command -v "$tool" >/dev/null || { echo "real files: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/caseband-real-files.XXXXXX)
chmod 0755 "$work"
mounts=()
user=""
cleanup() {
  local m
  for m in "${mounts[@]}"; do
    mountpoint -q "$m" && umount "$m"
  done
  if [ -n "$user" ]; then
    userdel "$user" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/run-root"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export HOME_ROOT="$work/home-root"
mkdir -m 0700 "$HOME_ROOT"

failures=0
pass() { echo "real files: ok: $*"; }
fail() { echo "real files: FAILED: $*" >&2; failures=$((failures + 1)); }
# run OUT COMMAND... : runs a driver, keeps its output in OUT, returns its status.
run() { local out=$1; shift; local s=0; "$@" >"$out" 2>"$out.err" || s=$?; return $s; }
# expect_status WANT GOT WHAT
expect_status() { if [ "$2" -eq "$1" ]; then return 0; fi; fail "$3: status $2, expected $1"; return 1; }
listing() { (cd "$1" && ls -A | LC_ALL=C sort | tr '\n' ' '); }
# A program folder holding a copy of the driver: the data file lives beside it.
program_folder() { mkdir -p "$1"; cp "$driver" "$1/datapaths_driver"; }

# ---- 1. Save Output on a full disk ------------------------------------------------------
full="$work/full"
mkdir "$full"
mount -t tmpfs -o size=512k,mode=0755 tmpfs "$full"
mounts+=("$full")
old_report="old results, kept byte for byte"$'\r\n'
printf %s "$old_report" >"$full/results.txt"
fill_to() {  # fill_to BYTES-LEFT-FREE
  rm -f "$full/fill"
  local avail
  avail=$(df --output=avail -B1 "$full" | tail -1 | tr -d ' ')
  if [ "$1" -eq 0 ]; then
    dd if=/dev/zero of="$full/fill" bs=1k status=none 2>/dev/null || true  # until the disk is full
  else
    head -c $((avail - $1)) /dev/zero >"$full/fill"
  fi
}
save_case() {  # save_case NAME FREE-BYTES FILE
  local name=$1 free=$2 file=$3 s=0 before
  fill_to "$free"
  before=$(listing "$full")
  run "$work/save.out" "$driver" save-output "$full/$file" 5600 || s=$?
  expect_status 1 $s "Save Output, $name" || { cat "$work/save.out" >&2; return; }
  if ! grep -qF "error: The results could not be saved to \"$full/$file\": No space left on device" "$work/save.out"; then
    fail "Save Output, $name: the error box does not name the file and the reason"; cat "$work/save.out" >&2; return
  fi
  if [ "$file" = results.txt ] && [ "$(cat "$full/results.txt"; echo x)" != "${old_report}x" ]; then
    fail "Save Output, $name: the old file changed"; return
  fi
  if [ "$(listing "$full")" != "$before" ]; then
    fail "Save Output, $name: the folder holds $(listing "$full"), expected $before"; return
  fi
  pass "Save Output, $name: $(grep '^error:' "$work/save.out" | cut -c1-120)"
}
save_case "full disk, existing file" 0 results.txt
save_case "full disk, new name" 0 new.txt
save_case "4 KiB free, existing file" 4096 results.txt
save_case "4 KiB free, new name" 4096 new.txt
# With room, the same save goes through: every byte of the memo is in the file.
rm -f "$full/fill"
s=0; run "$work/save.out" "$driver" save-output "$full/results.txt" 5600 || s=$?
if expect_status 0 $s "Save Output with room"; then
  want=$(sed -n 's/^memo bytes: //p' "$work/save.out")
  got=$(stat -c %s "$full/results.txt")
  [ "$got" = "$want" ] && pass "Save Output with room: $got bytes written" || fail "Save Output with room: $got bytes, expected $want"
fi

# ---- 2. The data file on a full disk -----------------------------------------------------
datafull="$work/datafull"
mkdir "$datafull"
# Room for the driver and 1 MiB more, whatever the driver's size; filled below.
mount -t tmpfs -o size=$(($(stat -c %s "$driver") / 1024 + 1024))k,mode=0755 tmpfs "$datafull"
mounts+=("$datafull")
program_folder "$datafull"
printf '100 15 20 70     ' >"$datafull/caseband.txt"
dd if=/dev/zero of="$datafull/fill" bs=1k status=none 2>/dev/null || true
before=$(listing "$datafull")
s=0; run "$work/c.out" "$datafull/datapaths_driver" compute 90 10 30 50 || s=$?
if expect_status 1 $s "data file on a full disk"; then
  if grep -qx "error: Disk full" "$work/c.out" && grep -qx "report lines: 0" "$work/c.out" &&
     [ "$(cat "$datafull/caseband.txt")" = "100 15 20 70     " ] && [ "$(listing "$datafull")" = "$before" ]; then
    pass "data file on a full disk: Disk full, no report, old line kept, no temporary"
  else
    fail "data file on a full disk"; cat "$work/c.out" >&2; listing "$datafull" >&2
  fi
fi

# ---- 3. A sync that fails (the bytes never reach the disk) ------------------------------
# (strace injects only into traced calls: trace=none would inject nothing.)
sync_fails=(strace -f -qq -o /dev/null -e trace=fsync,fdatasync -e inject=fsync,fdatasync:error=EIO)
synced="$work/synced"
program_folder "$synced"
printf %s "$old_report" >"$synced/results.txt"
printf '100 15 20 70     ' >"$synced/caseband.txt"
before=$(listing "$synced")
s=0; run "$work/s.out" "${sync_fails[@]}" "$synced/datapaths_driver" save-output "$synced/results.txt" 5600 || s=$?
if expect_status 1 $s "Save Output with a failing sync"; then
  if grep -qF "error: The results could not be saved to \"$synced/results.txt\": Input/output error" "$work/s.out" &&
     [ "$(cat "$synced/results.txt"; echo x)" = "${old_report}x" ] && [ "$(listing "$synced")" = "$before" ]; then
    pass "Save Output with a failing sync: error box, old file kept, no temporary"
  else
    fail "Save Output with a failing sync"; cat "$work/s.out" >&2; listing "$synced" >&2
  fi
fi
s=0; run "$work/s.out" "${sync_fails[@]}" "$synced/datapaths_driver" compute 90 10 30 50 || s=$?
if expect_status 1 $s "data file with a failing sync"; then
  if grep -qx "error: Disk write error" "$work/s.out" && [ "$(cat "$synced/caseband.txt")" = "100 15 20 70     " ] &&
     [ "$(listing "$synced")" = "$before" ]; then
    pass "data file with a failing sync: Disk write error, old line kept, no temporary"
  else
    fail "data file with a failing sync"; cat "$work/s.out" >&2
  fi
fi

# ---- 4. Two copies computing at once ----------------------------------------------------
race="$work/race"
program_folder "$race"
printf '100 15 20 70     ' >"$race/caseband.txt"
# The first copy's sync is held for 10 s (far longer than a Compute takes, even on a loaded
# machine); the second computes while the first one's temporary file waits.
strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=10000000 \
  "$race/datapaths_driver" compute 111 11 11 70 >"$work/race-a.out" 2>&1 &
slow=$!
for _ in $(seq 1 1200); do
  [ -n "$(find "$race" -maxdepth 1 -name '*caseband.txt?*' -print -quit)" ] && break
  sleep 0.05
done
s_b=0; "$race/datapaths_driver" compute 222 22 22 70 >"$work/race-b.out" 2>&1 || s_b=$?
overlapped=no; kill -0 $slow 2>/dev/null && overlapped=yes  # the first still held in its sync
s_a=0; wait $slow || s_a=$?
line=$(cat "$race/caseband.txt")
if [ $overlapped = yes ] && [ $s_a -eq 0 ] && [ $s_b -eq 0 ] && grep -q '^report lines: [1-9]' "$work/race-a.out" &&
   grep -q '^report lines: [1-9]' "$work/race-b.out" &&
   { [ "$line" = "111 11 11 70     " ] || [ "$line" = "222 22 22 70     " ]; } &&
   [ "$(listing "$race")" = "caseband.txt datapaths_driver " ]; then
  pass "two copies at once: both reported, the file holds one whole line «$line»"
else
  fail "two copies at once: overlapped $overlapped, statuses $s_a (slowed) and $s_b, file «$line», folder $(listing "$race")"
  grep -h '^error\|^warning' "$work/race-a.out" "$work/race-b.out" >&2 || true
fi

# ---- 5. Huge data files at start-up -----------------------------------------------------
# Bytes read from the data file, from a trace of the start-up: reads on the descriptor that
# opened caseband.txt, until it is closed.
bytes_read_from_data_file() {  # TRACE
  awk '
    /openat\(.*caseband\.txt"/ { if (match($0, /= [0-9]+$/)) { fd[$1 " " substr($0, RSTART + 2)] = 1 } next }
    /^[0-9]+ +read\(/ { split($0, a, /[(,]/); key = $1 " " a[2]
                        if ((key in fd) && match($0, /= [0-9]+$/)) total += substr($0, RSTART + 2); next }
    /^[0-9]+ +close\(/ { split($0, a, /[()]/); delete fd[$1 " " a[2]] }
    END { print total + 0 }' "$1"
}
huge="$work/huge"
program_folder "$huge"
huge_case() {  # NAME
  local s=0 t0 t1 got
  t0=$(date +%s.%N)
  run "$work/h.out" timeout 120 strace -f -qq -s 0 -o "$work/h.trace" -e trace=openat,read,close \
    "$huge/datapaths_driver" load || s=$?
  t1=$(date +%s.%N)
  got=$(bytes_read_from_data_file "$work/h.trace")
  if [ $s -eq 0 ] && [ "$got" -le 65536 ] && [ "$got" -gt 0 ] && grep -qx 'slot 1: 0' "$work/h.out"; then
    pass "$1: start-up read $got bytes of it ($(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }') s under strace)"
  else
    fail "$1: status $s, $got bytes read (at most 65536 allowed)"; head -5 "$work/h.out" >&2
  fi
}
truncate -s 4G "$huge/caseband.txt"
huge_case "a 4 GiB sparse file of zero bytes"
head -c 100000000 /dev/zero | tr '\0' ' ' >"$huge/caseband.txt"
huge_case "100 MB of blanks"
rm -f "$huge/caseband.txt"

# ---- 6. A comma locale: the program's own data is never refused ---------------------------
comma="$work/comma"
program_folder "$comma"
printf '100 15.5 20 70     ' >"$comma/caseband.txt"
s=0; run "$work/l.out" env LC_ALL=de_DE.UTF-8 "$comma/datapaths_driver" compute = = = 70 || s=$?
# t = (70 - 100) / (15.5 * sqrt(21 / 20)) = -1.8888..., printed with the locale's comma.
if [ $s -eq 0 ] && grep -qF 'Standard deviation for the normative sample= 15.5' "$work/l.out" &&
   grep -qF 't = -1,889' "$work/l.out"; then
  pass "comma locale: reloaded 15.5 accepted at Compute; the report writes t = -1,889"
else
  fail "comma locale: status $s"; grep -v '^| ' "$work/l.out" >&2; grep 't = ' "$work/l.out" >&2 || true
fi

# ---- 7. An ordinary user -----------------------------------------------------------------
user="cbfiles$$"
if getent passwd "$user" >/dev/null; then user=""; echo "real files: user name taken" >&2; exit 1; fi
home="$work/home-user"
useradd -M -d "$home" -s /usr/sbin/nologin "$user"
mkdir -m 0700 "$home" "$work/run-user"
chown "$user:" "$home" "$work/run-user"
as_user() {  # as_user UMASK COMMAND...
  local mask=$1; shift
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run-user" \
    QT_QPA_PLATFORM=offscreen sh -c 'umask "$0"; exec "$@"' "$mask" "$@"
}
own="$work/user-program"
program_folder "$own"
chown "$user:" "$own"

# Row by row: who owns the old file, its mode, the umask; what Compute must do.
#   owner mode umask | status  message / resulting mode
perm_case() {
  local owner=$1 mode=$2 mask=$3 want=$4 s=0 got
  rm -f "$own/caseband.txt"
  if [ "$mode" != none ]; then
    printf '100 15 20 70     ' >"$own/caseband.txt"
    chown "$owner:" "$own/caseband.txt"
    chmod "$mode" "$own/caseband.txt"
  fi
  run "$work/u.out" as_user "$mask" "$own/datapaths_driver" compute 90 10 30 50 || s=$?
  got=$(stat -c %a "$own/caseband.txt" 2>/dev/null || echo none)
  case $want in
    refused)
      if [ $s -eq 1 ] && grep -qx 'error: File access denied' "$work/u.out" &&
         [ "$(cat "$own/caseband.txt")" = "100 15 20 70     " ] && [ "$got" = "${mode#0}" ]; then
        pass "user, $owner's file mode $mode: refused with File access denied, left as it was"
      else
        fail "user, $owner's file mode $mode: status $s, mode $got"; cat "$work/u.out" "$work/u.out.err" >&2
      fi ;;
    *)
      if [ $s -eq 0 ] && [ "$(cat "$own/caseband.txt")" = "90 10 30 50     " ] && [ "$got" = "$want" ] &&
         [ "$(stat -c %U "$own/caseband.txt")" = "$user" ]; then
        pass "user, old file $owner/$mode, umask $mask: saved, mode $got"
      else
        fail "user, old file $owner/$mode, umask $mask: status $s, mode $got (expected $want)"
        cat "$work/u.out" "$work/u.out.err" >&2
      fi ;;
  esac
  [ "$(listing "$own")" = "caseband.txt datapaths_driver " ] || fail "user: the folder holds $(listing "$own")"
}
perm_case "$user" 0444 022 refused
perm_case root 0444 022 refused
perm_case root 0644 022 refused
perm_case "$user" 0600 022 600
perm_case "$user" 0640 077 640
perm_case none none 002 664
perm_case none none 077 600

# Leftovers of another owner (root) never block the user's save.
rm -f "$own/caseband.txt"
printf '9 9 ' >"$own/caseband.txt.new"
printf '8 8 ' >"$own/.caseband.txt.1-00000000.tmp"
chmod 0644 "$own/caseband.txt.new" "$own/.caseband.txt.1-00000000.tmp"
s=0; run "$work/u.out" as_user 022 "$own/datapaths_driver" compute 90 10 30 50 || s=$?
if [ $s -eq 0 ] && [ "$(cat "$own/caseband.txt")" = "90 10 30 50     " ]; then
  pass "user, root's leftovers in the folder: saved"
else
  fail "user, root's leftovers in the folder: status $s"; cat "$work/u.out" >&2
fi
rm -f "$own/caseband.txt.new" "$own/.caseband.txt.1-00000000.tmp"

# A program folder owned by root: the data file goes to the user's data folder, created
# on the first save, and load and Clear Data use it there.
system="$work/system-program"
program_folder "$system"
chmod 0755 "$system"
userfile="$home/.local/share/caseband/caseband.txt"
s=0; run "$work/u.out" as_user 022 "$system/datapaths_driver" compute 100 15 20 70 || s=$?
if [ $s -eq 0 ] && grep -qxF "data file: $userfile" "$work/u.out" && [ "$(cat "$userfile")" = "100 15 20 70     " ] &&
   [ "$(stat -c '%U %a' "$home/.local/share/caseband")" = "$user 700" ] && [ ! -e "$system/caseband.txt" ]; then
  pass "user, root's program folder: saved in $userfile (folder mode 700)"
else
  fail "user, root's program folder: status $s"; cat "$work/u.out" "$work/u.out.err" >&2
fi
s=0; run "$work/u.out" as_user 022 "$system/datapaths_driver" load || s=$?
if [ $s -eq 0 ] && grep -qx 'slot 1: 100' "$work/u.out" && grep -qx 'slot 2: 15' "$work/u.out" &&
   grep -qx 'slot 3: 20' "$work/u.out"; then
  pass "user, root's program folder: the next start reloads 100, 15, 20 from the user's data folder"
else
  fail "user, root's program folder: reload"; cat "$work/u.out" >&2
fi
s=0; run "$work/u.out" as_user 022 "$system/datapaths_driver" clear || s=$?
if [ $s -eq 0 ] && [ ! -e "$userfile" ]; then
  pass "user, root's program folder: Clear Data deletes the file in the user's data folder"
else
  fail "user, root's program folder: Clear Data left $userfile"
fi

# The installed program itself, started by the user from root's folder, reads its data
# from the user's data folder (seen in a trace of its start-up; it is stopped after 5 s).
program="$root/build/app/caseband"
if [ -x "$program" ]; then
  cp "$program" "$system/caseband"
  as_user 077 sh -c 'mkdir -p "$(dirname "$0")" && printf "100 15 20 70     " >"$0"' "$userfile"
  s=0; as_user 022 strace -f -qq -o "$home/start.trace" -e trace=openat timeout 5 "$system/caseband" \
    >/dev/null 2>&1 || s=$?
  if [ $s -eq 124 ] && grep -qE "openat\(AT_FDCWD, \"$userfile\", O_RDONLY(\|O_CLOEXEC)?\) = [0-9]+" "$home/start.trace" &&
     ! grep -q "\"$system/caseband.txt\"" "$home/start.trace"; then
    pass "user, the real program in root's folder: start-up reads $userfile"
  else
    fail "user, the real program in root's folder: status $s"; grep caseband.txt "$home/start.trace" >&2 || true
  fi
else
  fail "the program $program is missing"
fi

# A program folder on a read-only mount sends even root to its data folder.
readonly_program="$work/ro-program"
program_folder "$readonly_program"
mount --bind "$readonly_program" "$readonly_program"
mounts+=("$readonly_program")
mount -o remount,bind,ro "$readonly_program"
s=0; run "$work/r.out" env HOME="$HOME_ROOT" "$readonly_program/datapaths_driver" compute 100 15 20 70 || s=$?
if [ $s -eq 0 ] && grep -qxF "data file: $HOME_ROOT/.local/share/caseband/caseband.txt" "$work/r.out"; then
  pass "root, read-only program folder: saved in its data folder"
else
  fail "root, read-only program folder: status $s"; cat "$work/r.out" >&2
fi

# Links another user planted in a sticky folder anyone may write to (as /tmp is): root's
# save of the data file and Save Output never follow them (the kernel's own rule,
# fs.protected_symlinks, never sees a link the program resolves itself).
sticky="$work/sticky-program"
program_folder "$sticky"
chmod 1777 "$sticky"
victim="$work/victim.conf"
printf 'precious\n' >"$victim"
chmod 0644 "$victim"
runuser -u "$user" -- ln -s "$victim" "$sticky/caseband.txt"
runuser -u "$user" -- ln -s "$victim" "$sticky/results.txt"
s=0; run "$work/k.out" env HOME="$HOME_ROOT" "$sticky/datapaths_driver" compute 90 10 30 50 || s=$?
if [ $s -eq 1 ] && grep -qx 'error: File access denied' "$work/k.out" && [ "$(cat "$victim")" = precious ] &&
   [ -L "$sticky/caseband.txt" ] && ! grep -q 'Invalid numeric input' "$work/k.out"; then
  pass "root, the data file a link of another user in a sticky folder: neither read nor written through, the file it names untouched"
else
  fail "root, a planted link as the data file: status $s, victim now '$(cat "$victim")'"; cat "$work/k.out" >&2
fi
s=0; run "$work/k.out" env HOME="$HOME_ROOT" "$sticky/datapaths_driver" save-output "$sticky/results.txt" 500 || s=$?
if [ $s -eq 1 ] && grep -q "^error: The results could not be saved to \"$sticky/results.txt\"" "$work/k.out" &&
   [ "$(cat "$victim")" = precious ] && [ -L "$sticky/results.txt" ]; then
  pass "root, Save Output onto a link of another user in a sticky folder: refused, naming the path"
else
  fail "root, Save Output onto a planted link: status $s, victim now '$(cat "$victim")'"; cat "$work/k.out" >&2
fi
# Root's own link there is followed, as the kernel would.
rm -f "$sticky/results.txt" "$sticky/caseband.txt"
ln -s "$victim" "$sticky/results.txt"
s=0; run "$work/k.out" env HOME="$HOME_ROOT" "$sticky/datapaths_driver" save-output "$sticky/results.txt" 500 || s=$?
if [ $s -eq 0 ] && grep -q 'Line 1 of the results' "$victim" && [ -L "$sticky/results.txt" ]; then
  pass "root, Save Output through root's own link in a sticky folder: written through the link"
else
  fail "root, Save Output through its own link: status $s"; cat "$work/k.out" >&2
fi

if [ $failures -ne 0 ]; then
  echo "real files: $failures check(s) failed" >&2
  exit 1
fi
echo "real files: all checks passed"
