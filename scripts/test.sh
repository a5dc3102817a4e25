#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
# pipefail: ctest's status survives the tee below.
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake --preset default
cmake --build --preset default -j "$(nproc)"
rc=0
ctest --preset default -j "$(nproc)" 2>&1 | tee build/ctest.out || rc=$?
# The fault drills' figures (each drill's closing line).
log=build/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  echo "Fault drills:"
  grep -hoE '(killed process|power cut|damaged databases|bad input|export faults|fuzz): [0-9]+ .*' "$log" | sed 's/^/  /' || true
fi
# ctest's own summary stays the closing line.
grep -E 'tests passed|tests failed out of' build/ctest.out | tail -n 1 || true
exit $rc
