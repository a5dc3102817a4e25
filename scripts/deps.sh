#!/usr/bin/env bash
# Installs the Debian packages one command needs, when missing:
#   deps.sh run      building and running the program (scripts/run.sh)
#   deps.sh test     also the test tools (scripts/test.sh): Qt's SQLite driver (the tests' own
#                    fixtures), clang and its libFuzzer (fuzz runs), poppler-utils (PDF text and
#                    fonts, pages as pictures), zbar-tools (reading the QR code of a printed page), a font
#                    with more signs than the report's (fonts-noto-mono), a print service (cups-daemon,
#                    cups-client) that the tests start on their own, fusefat and dosfstools
#                    (a FAT medium for the export and first-start tests), for the screen-reader walk
#                    and the pictures a virtual screen (xvfb, xauth for xvfb-run), a D-Bus session
#                    (dbus-daemon) and the AT-SPI client (python3-pyatspi), and for the fresh-system
#                    test debootstrap and python3-xlib (it closes the program's window)
#   deps.sh bench    also Google Benchmark, and the programs some baselines are: the sqlite3 program (the quick
#                    check the first store is measured against, the statements of --faltantes and --huella),
#                    openssl and python3 (--huella on 100 MB)
#   deps.sh package  also what builds and checks the Debian package (scripts/package.sh)
# The fresh-system test (tests/fresh) checks that run and package are enough
# on a Debian 12 that has nothing else.
# As root it installs them; otherwise through sudo where there is one; without
# either it stops at once and prints the one line to run as root.
set -euo pipefail
mode="${1:-}"
packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
          libgl-dev libsqlite3-dev fonts-dejavu-core fonts-dejavu-extra libcups2-dev libqrencode-dev)
# The program, and the tool that makes its empty database, reach SQLite
# directly; tests and benchmarks make some files of their own through Qt's
# SQLite driver.
case "$mode" in
  run) ;;
  test) packages+=(libqt6sql6-sqlite poppler-utils zbar-tools clang libclang-rt-14-dev fonts-noto-mono cups-daemon cups-client fusefat dosfstools
                   xvfb xauth dbus-daemon python3-pyatspi debootstrap python3-xlib) ;;
  bench) packages+=(libqt6sql6-sqlite poppler-utils clang libclang-rt-14-dev libbenchmark-dev sqlite3 openssl python3) ;;
  package) packages+=(dpkg-dev librsvg2-bin desktop-file-utils appstream lintian) ;;
  *) echo "usage: scripts/deps.sh run|test|bench|package" >&2; exit 64 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "This needs root, and there is no sudo here. Run this line as root (for example after 'su -'), then start again:" >&2
  echo "  $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
