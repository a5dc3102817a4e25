#!/usr/bin/env bash
# Builds everything and runs every test, in four parts, each timed on its own:
#   unit     the unit tests and fault drills (CTest label "unit")
#   fuzz     the short fuzz runs (label "fuzz", a clang build of their own)
#   fresh    the README's commands on a fresh Debian 12 (label "fresh")
#   tsan     the tests of the integrity check's thread, the shared connection,
#            the export and the print's threads, built with ThreadSanitizer
#            (build-tsan/)
# The build treats every compiler warning as an error. A test that cannot
# run here is shown as skipped, with its reason, never as passed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test || exit 1
jobs=$(nproc)
now() { date +%s; }
t=$(now)
cmake --preset default -DSOLICITUDES_WARNINGS_AS_ERRORS=ON || exit 1
cmake --build --preset default -j "$jobs" || exit 1
times=("build: $(( $(now) - t )) s")

passed=0 failed=0 skipped=0
drills=() skips=()
# part NAME WHAT BUILD-FOLDER: one CTest run (test preset NAME), counted and timed.
part() {
  local name=$1 what=$2 build=$3
  local out="$build/ctest-$name.out" xml="$PWD/$build/ctest-$name.xml" start
  start=$(now)
  ctest --preset "$name" -j "$jobs" --output-junit "$xml" 2>&1 | tee "$out"
  local rc=${PIPESTATUS[0]}
  # The counts of the JUnit file's header (its first attributes of these names).
  count() { grep -o -m1 "$1=\"[0-9]*\"" "$xml" 2>/dev/null | head -n 1 | tr -dc 0-9; }
  local n f s
  n=$(count tests) f=$(count failures) s=$(count skipped)
  n=${n:-0} f=${f:-0} s=${s:-0}
  # A run that could not start, or whose tests did not all end, is a failure.
  [ "$rc" -ne 0 ] && [ "$f" -eq 0 ] && f=1
  passed=$((passed + n - f - s)) failed=$((failed + f)) skipped=$((skipped + s))
  times+=("$what: $((n - f - s)) passed, $f failed, $s skipped in $(( $(now) - start )) s")
  local log="$build/Testing/Temporary/LastTest.log"
  if [ -f "$log" ]; then
    mapfile -t -O "${#drills[@]}" drills < <(grep -hoE '(killed process|power cut|damaged databases|bad input|export faults|fuzz): [0-9]+ .*' "$log")
    mapfile -t -O "${#skips[@]}" skips < <(grep -hE '^(SKIP   :|SKIPPED:)' "$log" | sed 's/^SKIP   : //')
  fi
}

part unit "unit tests and fault drills" build
part fuzz "short fuzz runs" build
part fresh "README commands on a fresh Debian 12" build

# ThreadSanitizer: only the tests labelled "threads", and what they need.
t=$(now)
if cmake --preset tsan >/dev/null; then
  mapfile -t threads < <(ctest --preset tsan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
  if [ ${#threads[@]} -gt 0 ] && cmake --build --preset tsan -j "$jobs" --target "${threads[@]}"; then
    times+=("ThreadSanitizer build: $(( $(now) - t )) s")
    part tsan "ThreadSanitizer (${threads[*]})" build-tsan
  else
    failed=$((failed + 1))
    times+=("ThreadSanitizer build: FAILED")
  fi
else
  failed=$((failed + 1))
  times+=("ThreadSanitizer configure: FAILED")
fi

echo
echo "Fault drills:"
printf '  %s\n' "${drills[@]}"
if [ ${#skips[@]} -gt 0 ]; then
  echo "Skipped here (not passed):"
  printf '  %s\n' "${skips[@]}"
fi
echo "Times:"
printf '  %s\n' "${times[@]}"
# The closing line counts every part.
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
