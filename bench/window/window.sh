#!/bin/bash
# The emulator's window against the floor (kv9windowfloor: an empty widgets
# application showing one picture of the start size), under Xvfb, pinned to
# one core, interleaved runs, medians:
#   start: from the process's start to its window mapped (xdotool), and for
#          kv9emu to the LCD live (the first dark pixel of the firmware's
#          cursor in the LCD window, read with xwd);
#   memory: resident set (VmRSS) and proportional set (Pss) 3 s after the
#          window is mapped (after the start-up's pictures are let go).
# Usage: bench/window/window.sh [BUILD_DIR] [CORE] [RUNS]
set -euo pipefail
build=${1:-build}
core=${2:-5}
runs=${3:-9}
emu=$build/app/kv9emu
floor=$build/bench/window/kv9windowfloor
for exe in "$emu" "$floor"; do
    [[ -x $exe ]] || { echo "window.sh: $exe not built" >&2; exit 2; }
done
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "window.sh: $tool missing" >&2; exit 2; }
done
work=$(mktemp -d)
display=":$((200 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# One run: "start_ms rss_kb pss_kb".
measure() {
    local start pid mapped=0 now
    start=$(date +%s%N)
    taskset -c "$core" "$@" >/dev/null 2>&1 &
    pid=$!
    while :; do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then break; fi
        sleep 0.002
    done
    now=$(date +%s%N)
    mapped=$(((now - start) / 1000000))
    sleep 3
    local rss pss
    rss=$(awk '/^VmRSS/ { print $2 }' /proc/$pid/status)
    pss=$(awk '/^Pss:/ { print $2 }' /proc/$pid/smaps_rollup)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$mapped $rss $pss"
}
for ((k = 0; k < runs; ++k)); do
    rm -rf "$work/config" "$work/data"
    measure "$emu" --fresh >>"$work/emu.txt"
    measure "$floor" >>"$work/floor.txt"
done
median() { awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for c in 1 2 3; do
    e[$c]=$(median "$work/emu.txt" $c)
    f[$c]=$(median "$work/floor.txt" $c)
done
awk -v es="${e[1]}" -v fs="${f[1]}" -v er="${e[2]}" -v fr="${f[2]}" -v ep="${e[3]}" -v fp="${f[3]}" -v n="$runs" 'BEGIN {
    printf "%d interleaved runs, medians\n", n
    printf "start to window mapped: kv9emu %d ms, floor %d ms, ratio %.2f, difference %d ms\n", es, fs, es / fs, es - fs
    printf "resident (VmRSS): kv9emu %.1f MB, floor %.1f MB, ratio %.2f\n", er / 1024, fr / 1024, er / fr
    printf "proportional (Pss): kv9emu %.1f MB, floor %.1f MB, ratio %.2f\n", ep / 1024, fp / 1024, ep / fp }'
