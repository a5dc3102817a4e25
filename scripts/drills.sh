#!/usr/bin/env bash
# Runs every fault drill; each prints one closing line with its figures.
#  - killed process (SIGKILL during appends and single-record saves), power
#    cuts (every operation of a stream of stores and exports, the disks it
#    could leave), damaged databases at start-up, bad input through the pages,
#    export under faults: built with AddressSanitizer and
#    UndefinedBehaviorSanitizer (preset asan, build-asan/), the power-cut and
#    damaged-database drills with SOLICITUDES_DRILL_CASES (default 10) times
#    the random cases of the CI run;
#  - fuzzing with libFuzzer: FUZZ_SECONDS (default 120) per target, in build-fuzz/.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench || exit 1

cmake --preset asan >/dev/null || exit 1
drills=(tst_killedprocess tst_powercut tst_damageddb tst_badinput tst_exportfaults)
cmake --build --preset asan -j "$(nproc)" --target "${drills[@]}" crashchild powercut_shim >/dev/null || exit 1

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 QT_LOGGING_RULES='qt.qpa.*=false'
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
# Qt and fontconfig keep caches to the end of the process: leaks are not
# what these drills look for.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SOLICITUDES_DRILL_CASES="${SOLICITUDES_DRILL_CASES:-10}"
failed=0
summary=()
for t in "${drills[@]}"; do
  log="build-asan/$t.log"
  "build-asan/tests/$t" >"$log" 2>&1
  rc=$?
  line=$(grep -E '(killed process|power cut|damaged databases|bad input|export faults): [0-9]+ (kills|cases|cut points|single-record)' "$log" | sed 's/^QINFO *: *[^ ]* //')
  if [ $rc -ne 0 ] || grep -qE 'ERROR: AddressSanitizer|runtime error:' "$log"; then
    failed=$((failed + 1))
    echo "$t FAILED (exit $rc), see $log"
    grep -E 'FAIL!|ERROR: AddressSanitizer|runtime error:|Loc:' "$log" | head -20
  fi
  summary+=("$line")
done

bash bench/fuzz/run.sh "$PWD/build-fuzz" "${FUZZ_SECONDS:-120}"
rc=$?
[ $rc -eq 0 ] || [ $rc -eq 77 ] || failed=$((failed + 1))

echo
echo "Drills (AddressSanitizer + UndefinedBehaviorSanitizer):"
printf '%s\n' "${summary[@]}"
echo "drills: ${#drills[@]} sanitizer drills and the fuzz run, $failed failed"
[ $failed -eq 0 ]
