#!/usr/bin/env bash
# Builds the benchmarks (preset "bench"), runs every one with repetitions and
# prints the table: our median, the baseline's median in the same run, ratio.
# BENCH_REPETITIONS (default 5) sets the repetitions; the JSON results stay in
# build-bench/bench-results/. The repetitions of a program's benchmarks run in
# random order, so a change of the machine's load in the course of a run falls
# on ours and on the baselines alike.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 QT_LOGGING_RULES='qt.qpa.*=false'
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
reps="${BENCH_REPETITIONS:-5}"
out=build-bench/bench-results
rm -rf "$out" build-bench/bench-scratch
mkdir -p "$out"
for b in bench_store bench_gui bench_generator bench_transporter bench_report bench_process; do
  echo "running $b ..." >&2
  "build-bench/bench/$b" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out/$b.json" --benchmark_out_format=json >/dev/null 2>"$out/$b.log" \
    || { cat "$out/$b.log" >&2; exit 1; }
done
python3 bench/table.py "$out"/*.json | tee "$out/table.md"
