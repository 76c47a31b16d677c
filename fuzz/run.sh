#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, in build-fuzz/) and runs each for a
# fixed time. Any finding (a crash, a sanitizer report, a timeout, running
# out of memory) fails the run; its input is kept in build-fuzz/fuzz/findings/.
#
#   fuzz/run.sh [SECONDS]        each harness SECONDS (default 30)
#
# Environment: KV9_FUZZ_BUILD (default build-fuzz), KV9_FUZZ_JOBS (harnesses
# at once, default 4), KV9_FUZZ_CPUS (a list of cores, e.g. "4 5 6 7": each
# harness is pinned to one with taskset), KV9_FUZZ_BUILD_JOBS (default 8).
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
cd "$KV9_ROOT"

seconds="${1:-30}"
build="${KV9_FUZZ_BUILD:-$KV9_ROOT/build-fuzz}"
jobs="${KV9_FUZZ_JOBS:-4}"
read -r -a cpus <<< "${KV9_FUZZ_CPUS:-}"

# Every harness of fuzz/CMakeLists.txt.
harnesses=(fuzz_assembler fuzz_disassembler fuzz_image_loader fuzz_runner_args fuzz_state_loader
  fuzz_machine_state)

# clang and libFuzzer's runtime, besides what the other builds need.
KV9_PACKAGES+=(clang libclang-rt-14-dev llvm)
kv9_install_missing

gen=()
[ -f "$build/CMakeCache.txt" ] || gen=(-G Ninja)
CC=clang CXX=clang++ cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV9_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "${KV9_FUZZ_BUILD_JOBS:-8}" --target fuzzers

out="$build/fuzz"
seeds="$out/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_assembler,fuzz_disassembler,fuzz_image_loader,fuzz_runner_args,fuzz_state_loader,fuzz_machine_state} \
  "$out/corpus" "$out/findings" "$out/logs"

# Sources: the firmware's files, the README's example, the key-scan program.
for f in firmware/*.s firmware/*/*.s; do
  cp "$f" "$seeds/fuzz_assembler/$(echo "${f#firmware/}" | tr / _)"
done
awk '/^```asm$/ {on = 1; next} /^```$/ {on = 0} on' README.md >"$seeds/fuzz_assembler/readme.s"
# Images: the firmware and the key-scan program, whole and in 1 KiB
# pieces (each piece is an image of its own to the loader).
kv9asm="$build/tools/kv9asm/kv9asm"
"$kv9asm" firmware/calc/main.s -o "$out/firmware.kxm"
"$kv9asm" firmware/keyscan.s -o "$out/keyscan.kxm"
for dir in fuzz_disassembler fuzz_image_loader; do
  cp "$out/keyscan.kxm" "$seeds/$dir/keyscan.kxm"
  split -b 1024 -a 3 "$out/firmware.kxm" "$seeds/$dir/firmware."
done
cp fuzz/seeds/runner/* "$seeds/fuzz_runner_args/"
# Kept memory: short pieces of the firmware image (as files and as data).
head -c 64 "$out/firmware.kxm" >"$seeds/fuzz_state_loader/firmware-head"
printf 'KV9M\r\n\032\n\001\000\000\000' >"$seeds/fuzz_state_loader/magic"
# Machine states: the header's start (the harness makes valid states itself).
printf 'KV9S\r\n\032\n\001\000\000\000\000\000\004\000' >"$seeds/fuzz_machine_state/magic"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_one() { # harness cpu
  local name="$1" cpu="$2" pin=() dict=()
  [ -n "$cpu" ] && pin=(taskset -c "$cpu")
  [ "$name" = fuzz_assembler ] && dict=(-dict="$out/fuzz_assembler.dict")
  mkdir -p "$out/corpus/$name"
  (cd "$out/findings" &&
    "${pin[@]}" "$out/$name" "${dict[@]}" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$out/findings/$name-" \
      "$out/corpus/$name" "$seeds/$name") >"$out/logs/$name.log" 2>&1
}

status=0
pids=()
names=()
slot=0
for name in "${harnesses[@]}"; do
  cpu=""
  [ ${#cpus[@]} -gt 0 ] && cpu="${cpus[$((slot % ${#cpus[@]}))]}"
  run_one "$name" "$cpu" &
  pids+=($!)
  names+=("$name")
  slot=$((slot + 1))
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || { echo "fuzz: ${names[0]} found a fault"; status=1; }
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "fuzz: ${names[$i]} found a fault"; status=1; }
done

# One line a harness: executions, executions per second, coverage and features.
for name in "${harnesses[@]}"; do
  log="$out/logs/$name.log"
  runs=$(grep -oE 'stat::number_of_executed_units:[[:space:]]*[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
  rate=$(grep -oE 'stat::average_exec_per_sec:[[:space:]]*[0-9]+' "$log" | grep -oE '[0-9]+$' || true)
  last=$(grep -E '#[0-9]+.*(cov|DONE)' "$log" | tail -1 || true)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' || true)
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' || true)
  echo "fuzz: $name: ${runs:-?} runs, ${rate:-?} exec/s, ${cov:-cov: ?}, ${ft:-ft: ?}"
done
if [ "$status" -ne 0 ]; then
  echo "fuzz: findings in $out/findings (logs in $out/logs):"
  ls "$out/findings"
  for name in "${harnesses[@]}"; do
    grep -q -E 'ERROR: |SUMMARY: |deadly signal|timeout' "$out/logs/$name.log" &&
      tail -40 "$out/logs/$name.log"
  done
fi
exit "$status"
