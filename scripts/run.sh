#!/usr/bin/env bash
# Builds the program and starts it on the database beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target solicitudes emptydb reports -j "$(nproc)"
exec ./build/bin/solicitudes
