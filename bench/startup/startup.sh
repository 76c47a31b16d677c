#!/bin/bash
# kv9run's start-up against the Qt floor (kv9qtfloor: a core application on
# the same Qt libraries, nothing else), as a ratio from one run:
#   1. callgrind instruction counts of `kv9run --run-ms 0` and of the floor;
#   2. wall-clock: interleaved runs pinned to one core, medians.
# Usage: bench/startup/startup.sh [BUILD_DIR] [CORE] [RUNS]
set -euo pipefail
build=${1:-build}
core=${2:-5}
runs=${3:-30}
run=("$build/tools/kv9run/kv9run" --run-ms 0)
floor=("$build/bench/startup/kv9qtfloor")
for exe in "${run[0]}" "${floor[0]}"; do
    [[ -x $exe ]] || { echo "startup.sh: $exe not built" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Like with like: the floor must load the Qt libraries kv9run loads.
qt_needed() { readelf -d "$1" | sed -n 's/.*NEEDED.*\[\(libQt[^]]*\)\].*/\1/p' | sort | tr '\n' ' '; }
if command -v readelf >/dev/null; then
    needed_run=$(qt_needed "${run[0]}")
    needed_floor=$(qt_needed "${floor[0]}")
    echo "Qt libraries: kv9run ${needed_run}; floor ${needed_floor}"
    if [[ $needed_run != "$needed_floor" ]]; then
        echo "startup.sh: kv9run and the floor load different Qt libraries: not comparable" >&2
        exit 2
    fi
fi

instructions() {
    taskset -c "$core" valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" \
        >/dev/null 2>"$work/cg.log"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.log"
}
if command -v valgrind >/dev/null; then
    ir_run=$(instructions "${run[@]}")
    ir_floor=$(instructions "${floor[@]}")
    awk -v r="$ir_run" -v f="$ir_floor" 'BEGIN {
        printf "callgrind: kv9run --run-ms 0 %d instructions, floor %d, ratio %.2f\n", r, f, r / f }'
fi

# One run's wall time in microseconds.
micros() {
    local start end
    start=$(date +%s%N)
    taskset -c "$core" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
for ((k = 0; k < runs; ++k)); do
    micros "${run[@]}" >>"$work/run.txt"
    micros "${floor[@]}" >>"$work/floor.txt"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mr=$(median "$work/run.txt")
mf=$(median "$work/floor.txt")
awk -v r="$mr" -v f="$mf" -v n="$runs" 'BEGIN {
    printf "wall clock (%d interleaved runs, core pinned, medians): kv9run %.1f ms, floor %.1f ms, ratio %.2f\n",
        n, r / 1000, f / 1000, r / f }'
