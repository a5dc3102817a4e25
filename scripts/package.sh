#!/usr/bin/env bash
# Builds the Debian package (preset "package", build-package/) and checks it:
# the desktop entry, the AppStream data and the whole package (lintian).
# Prints where the .deb is and how to install it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -rf build-package/package
cpack --preset package
deb=$(ls build-package/package/solicitudes_*.deb)

# The files are checked as the package holds them.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
echo "desktop-file-validate: no problems"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error --info "$deb"
echo "lintian: no errors"

echo
dpkg-deb --field "$deb" Package Version Architecture Depends
echo "Package: $deb"
echo "Install it with:  sudo apt install ./$deb   (as root: apt install ./$deb)"
