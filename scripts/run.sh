#!/usr/bin/env bash
# Builds the program and starts it on the database beside it (build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a screen the program could only say so after the build: say it first.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the program opens windows and needs a desktop session (X11 or Wayland)." >&2
  echo "Either start scripts/run.sh from a terminal of your desktop session, or on a virtual screen:" >&2
  echo "  xvfb-run scripts/run.sh      (xvfb-run is in the Debian package xvfb)" >&2
  exit 1
fi
bash scripts/deps.sh run
cmake --preset default >/dev/null
cmake --build --preset default --target solicitudes reports -j "$(nproc)"
exec ./build/bin/solicitudes
