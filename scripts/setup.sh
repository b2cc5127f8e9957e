#!/usr/bin/env bash
# Installs, on Debian 12, what is missing of the packages the project needs (apt-get, so
# as root). Idempotent: apt-get runs only when a package is missing.
#   scripts/setup.sh                 what building and running the program needs
#   scripts/setup.sh --tests         that, plus what every test stage needs
#   scripts/setup.sh [--tests] P...  further packages P as well
set -euo pipefail

# Building and running the program (scripts/run.sh).
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libcups2-dev
  fonts-dejavu-core fonts-liberation  # a proportional sans for the windows; Courier New's metrics
)
# The tests, the benchmarks and the further stages in scripts/test.d (scripts/test.sh).
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libboost-math-dev  # unit tests, benchmarks
  python3 time                                                  # test scripts; peak memory (16-hostile)
  locales                                                       # a comma locale
  clang libclang-rt-14-dev                                      # 20-fuzz
  strace                                                        # 15-real-files
  cups printer-driver-cups-pdf poppler-utils                    # 30-print-queue, figure tests
  dpkg-dev file desktop-file-utils appstream xvfb xauth xdotool lintian  # 40-package
  openbox x11-utils at-spi2-core python3-pyatspi dbus           # 45-screens
)

tests=false
if [ "${1:-}" = "--tests" ]; then
  tests=true
  shift
  packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
fi

# A locale whose decimal separator is a comma, for the locale tests.
if $tests && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  locale-gen >/dev/null
fi
