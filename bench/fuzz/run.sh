#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a while.
#   bench/fuzz/run.sh <build dir> <seconds per target>
# Exits 77 (skipped) when clang or its libFuzzer is missing.
set -uo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?build dir}"
seconds="${2:-10}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: skipped, clang++ is not installed"
  exit 77
fi
mkdir -p "$build"
flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined -fno-sanitize=vptr -fno-omit-frame-pointer"
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSOLICITUDES_BUILD_TESTS=OFF -DSOLICITUDES_BUILD_BENCH=ON -DSOLICITUDES_FUZZ_ONLY=ON \
  "-DCMAKE_CXX_FLAGS=$flags" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
if ! grep -q '^SOLICITUDES_HAVE_LIBFUZZER:INTERNAL=1' "$build/CMakeCache.txt"; then
  echo "fuzz: skipped, clang has no libFuzzer (libclang-rt-14-dev)"
  exit 77
fi
cmake --build "$build" --target fuzzers -j "$(nproc)" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_LOGGING_RULES="qt.*=false"
targets=0 failures=0 runs=0
for t in date number template startup; do
  corpus="$build/fuzz-corpus/$t"
  seeds="$build/fuzz-seeds/$t"
  mkdir -p "$corpus" "$seeds"
  case $t in
    date) printf '31/12/2020' >"$seeds/a"; printf '1-1-1999' >"$seeds/b"; printf 'DD/MM/AAAA' >"$seeds/c"; printf '29.02.2000' >"$seeds/d" ;;
    number) printf '20.123.456' >"$seeds/a"; printf -- '-12,5' >"$seeds/b"; printf '1.000,25' >"$seeds/c" ;;
    template) cp "$src"/reports/*.RPT "$seeds/"
      # Deep nesting and one very long line of tags (each must end, and soon).
      { printf '{{?SOL_GENERAL}}%.0s' $(seq 20000); printf '{{/SOL_GENERAL}}%.0s' $(seq 20000); } >"$seeds/nested"
      { printf '{{#ADMINIST}}'; printf '{{@FILA}}%.0s' $(seq 100000); printf '{{/ADMINIST}}'; } >"$seeds/oneline" ;;
    startup) cp "$build/data/Solicitudes.mdb" "$seeds/delivered"; head -c 4096 "$build/data/Solicitudes.mdb" >"$seeds/header"
      # The delivered file marked WAL (format versions 2, 2): once rewritten on open.
      cp "$build/data/Solicitudes.mdb" "$seeds/wal"; printf '\002\002' | dd of="$seeds/wal" bs=1 seek=18 conv=notrunc status=none ;;
  esac
  targets=$((targets + 1))
  log="$build/fuzz-$t.log"
  "$build/bench/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-crash-$t-" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  runs=$((runs + ${n:-0}))
  if [ $rc -ne 0 ]; then
    failures=$((failures + 1))
    echo "fuzz_$t failed (exit $rc):"; grep -E 'ERROR|SUMMARY|runtime error|deadly|timeout' "$log" | head -20
  else
    echo "fuzz_$t: ${n:-0} runs, no crash, no hang, no sanitizer report"
  fi
done
echo "fuzz: $targets targets, $runs runs, $failures failures"
[ $failures -eq 0 ]
