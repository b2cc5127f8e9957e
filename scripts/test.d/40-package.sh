#!/usr/bin/env bash
# The Debian package end to end, as a user gets it: builds it with CPack from build/,
# has Debian's checker (lintian -I) find nothing to say about it, checks its dependencies
# and desktop files, installs it with apt-get, and as a new non-root user starts the
# installed program from its menu entry on a virtual X display (Xvfb). There it types
# 100 / 15 / 20 / 70, clicks Compute and waits for the results viewer; the data file must
# then hold those entries in the user's own data folder. A second start must read the
# sample back: only the score is typed (85) before Compute. Then root does the same with
# the package's program and with a copy installed by `cmake --install` into a temporary
# prefix: the data file goes to root's own data folder, nothing appears beside either
# executable (root may write there).
# Leaves the machine as found: the program is stopped, the X server stopped, the user
# deleted, and every package the install brought in (caseband first) purged.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

app_id=org.caseband.Caseband
user=cbpkgtest
title='^CASEBAND\.EXE'

say() { echo "package: $*"; }
fail() { echo "package: $*" >&2; exit 1; }

# Tools of this stage (scripts/setup.sh --tests installs them).
scripts/setup.sh dpkg-dev file desktop-file-utils appstream xvfb xauth xdotool lintian  # installs only what is missing

# Refuse to start on a machine this stage could not put back as it was.
if dpkg-query -W -f='${Status}' caseband 2>/dev/null | grep -q 'install ok installed'; then
  fail "the caseband package is already installed; remove it first"
fi
if getent passwd "$user" >/dev/null; then
  fail "a user $user already exists; delete it first"
fi

# ---- the package ----
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_TESTS=OFF -DWITH_BENCH=OFF >/dev/null
fi
rm -rf build/package
(cd build && timeout 900 cpack -G DEB) >"$root/build/cpack.log" 2>&1 || { cat build/cpack.log >&2; fail "cpack failed"; }
deb=$(find build/package -maxdepth 1 -name 'caseband_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no caseband_*.deb in build/package"
depends=$(dpkg-deb -f "$deb" Depends)
say "$(basename "$deb"): Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: dpkg-shlibdeps did not read the binary"
done
# Debian's checker, informational tags included: not one tag. (It warns on standard
# error that it runs as root; that is not about the package.)
lintian_status=0
timeout 600 lintian -I "$deb" >build/lintian.log 2>build/lintian.err || lintian_status=$?
if [ -s build/lintian.log ] || [ "$lintian_status" -ne 0 ]; then
  cat build/lintian.log build/lintian.err >&2
  fail "lintian -I reports on $(basename "$deb") (exit status $lintian_status)"
fi
say "lintian -I $(basename "$deb"): no tag"

# ---- install, and put everything back on the way out ----
work=$(mktemp -d)
home=""
user_home=""
xvfb_pid=""
program_pid=""
runner_pid=""
dpkg-query -W -f='${Package}\n' | sort >"$work/before"
cleanup() {
  local status=$?
  set +e
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid"; fi
  if [ -n "$runner_pid" ]; then wait "$runner_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; fi
  if getent passwd "$user" >/dev/null; then userdel "$user"; fi
  [ -n "$user_home" ] && rm -rf "$user_home"
  # Whatever the install brought in, the package itself among them (listed right after
  # the install; should that have failed half-way, everything new since the stage began).
  if [ ! -f "$work/added" ]; then
    dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/before" - >"$work/added"
  fi
  mapfile -t added <"$work/added"
  if [ ${#added[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive timeout 600 apt-get purge -y -q -o DPkg::Lock::Timeout=300 "${added[@]}" >/dev/null
  fi
  for p in "${added[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "package: $p is still installed after the purge" >&2
      status=1
    fi
  done
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -q -o DPkg::Lock::Timeout=300 "$root/$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get install of $deb failed"; }
dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/before" - >"$work/added"
say "installed with apt-get: $(tr '\n' ' ' <"$work/added")"

# What the install put in place.
entry=/usr/share/applications/$app_id.desktop
for f in /usr/bin/caseband "$entry" /usr/share/icons/hicolor/scalable/apps/$app_id.svg \
         /usr/share/metainfo/$app_id.metainfo.xml /usr/share/man/man1/caseband.1.gz; do
  [ -f "$f" ] || fail "$f is missing after the install"
done
desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "appstreamcli refuses the metadata"; }
zcat /usr/share/man/man1/caseband.1.gz | grep -qF -- '\-\-table' || fail "the man page lacks the table form"
say "menu entry, icon, metadata and man page in place and valid"

# ---- a new user, a virtual display ----
useradd -M -s /usr/sbin/nologin "$user"
home=$(mktemp -d /tmp/caseband-home.XXXXXX)
user_home=$home
mkdir -m 0700 "$home/runtime"
chown -R "$user:" "$home"
chmod 0700 "$home"

display=""
for n in $(seq 70 99); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || fail "no free X display number"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/Xauthority"
xauth -q -f "$work/Xauthority" add "$display" . "$cookie"
install -o "$user" -m 0600 "$work/Xauthority" "$home/.Xauthority"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -auth "$work/Xauthority" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display XAUTHORITY=$work/Xauthority
for _ in $(seq 1 600); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start on $display"; }

# The command of the menu entry, run as the user with a plain environment.
command=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$command" ] || fail "the menu entry has no Exec line"
# start_program [COMMAND]: as the user by default; with run_as=root and home=<a folder of
# root's>, as root.
run_as=$user
start_program() {
  local runner=(runuser -u "$user" --)
  [ "$run_as" = root ] && runner=()
  rm -f "$home/program.pid"
  "${runner[@]}" env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PATH=/usr/bin:/bin \
    DISPLAY="$display" XAUTHORITY="$home/.Xauthority" LANG=C.UTF-8 \
    sh -c 'echo $$ >"$HOME/program.pid"; exec '"${1:-$command}" >>"$work/program.log" 2>&1 &
  runner_pid=$!
  for _ in $(seq 1 600); do [ -s "$home/program.pid" ] && break; sleep 0.1; done
  program_pid=$(cat "$home/program.pid")
}
stop_program() {
  kill "$program_pid"
  wait "$runner_pid" 2>/dev/null || true
  program_pid=""
  runner_pid=""
}
visible_windows() {  # for the failure messages
  xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
    echo "  window: $(xdotool getwindowname "$w" 2>/dev/null)"
  done
}
# Compute by the keyboard, as a user without a mouse would: from the score entry, Tab to the
# notes, Tab to Compute, Space presses it (no pixel position to follow when the layout moves).
compute_and_wait_for_viewer() {  # worksheet window
  xdotool windowfocus --sync "$1"
  xdotool key --delay 80 Tab Tab space
  if ! timeout 30 xdotool search --sync --onlyvisible --name '^Results viewer: ' >/dev/null 2>&1; then
    echo "package: no results viewer 30 s after Compute; visible windows:" >&2
    visible_windows >&2
    cat "$work/program.log" >&2
    exit 1
  fi
}
worksheet_window() {
  local w
  w=$(timeout 30 xdotool search --sync --onlyvisible --name "$title" | head -n 1) \
    || { cat "$work/program.log" >&2; fail "the worksheet did not appear"; }
  sleep 1
  xdotool windowfocus --sync "$w"  # no window manager: the focus is given by hand
  echo "$w"
}
data_file=$home/.local/share/caseband/caseband.txt
check_data_file() {  # the four entries it must start with
  [ -f "$data_file" ] || {
    echo "package: no data file at $data_file; files the user owns:" >&2
    find "$home" /usr/bin -user "$user" >&2 2>/dev/null
    exit 1
  }
  [ "$(stat -c %U "$data_file")" = "$run_as" ] || fail "$data_file is not $run_as's"
  local stored
  stored=$(awk '{ print $1, $2, $3, $4 }' "$data_file")
  [ "$stored" = "$*" ] || fail "$data_file holds \"$(cat "$data_file")\", expected \"$*\" first"
  [ ! -e /usr/bin/caseband.txt ] || fail "a data file appeared in /usr/bin"
}

# ---- first start: the four entries, Compute ----
start_program
worksheet=$(worksheet_window)
for value in 100 15 20 70; do  # the focus starts in the mean entry; Tab walks the entries
  [ "$value" = 100 ] || xdotool key --delay 50 Tab
  xdotool type --delay 60 "$value"
done
sleep 0.5
compute_and_wait_for_viewer "$worksheet"
say "first start: the results viewer appeared after Compute"
check_data_file 100 15 20 70
say "first start: $data_file holds 100 15 20 70"
stop_program

# ---- second start: the sample comes back, the focus is in the score entry ----
start_program
worksheet=$(worksheet_window)
xdotool type --delay 60 85
sleep 0.5
compute_and_wait_for_viewer "$worksheet"
check_data_file 100 15 20 85
say "second start: the sample was read back; only the score typed, Compute gave a report"
stop_program

# ---- root: the package's program, then a copy installed by cmake --install ----
# Root may write /usr/bin and the prefix's bin folder; an installed copy still keeps its
# data in root's own data folder (a fresh home here) and never writes beside itself.
as_root() {  # as_root NAME PROGRAM TAG: one Compute as root, in a fresh home named by TAG
  local name=$1 program=$2 folder
  folder=$(dirname "$program")
  run_as=root
  home=$work/root-home-$3
  mkdir -p -m 0700 "$home" "$home/runtime"
  cp "$work/Xauthority" "$home/.Xauthority"
  data_file=$home/.local/share/caseband/caseband.txt
  # The whole folder of our own prefix; in /usr/bin, where other installs may add files
  # meanwhile, whatever bears the program's name.
  listing() {
    if [ "${folder#"$work"/}" != "$folder" ]; then ls -A "$folder"; else ls -A "$folder" | grep -F caseband || true; fi
  }
  listing >"$work/folder-before"
  touch "$work/stamp"
  start_program "$program"
  worksheet=$(worksheet_window)
  for value in 90 10 30 50; do
    [ "$value" = 90 ] || xdotool key --delay 50 Tab
    xdotool type --delay 60 "$value"
  done
  sleep 0.5
  compute_and_wait_for_viewer "$worksheet"
  check_data_file 90 10 30 50
  stop_program
  listing | diff -u "$work/folder-before" - >&2 || fail "$name as root: files appeared beside $program"
  local changed
  changed=$(find "$folder" -maxdepth 1 -name '*caseband*' -newer "$work/stamp" -print)
  [ -z "$changed" ] || fail "$name as root: changed beside $program: $changed"
  say "$name as root: the data file is $data_file; nothing new in $folder"
}
as_root "the package's program" /usr/bin/caseband package
prefix=$work/prefix
cmake --install build --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
[ -f "$prefix/share/caseband/installed-copy" ] || fail "cmake --install put no marker of an installed copy"
as_root "a copy installed by cmake --install" "$prefix/bin/caseband" prefix
say "passed; removing the package"
