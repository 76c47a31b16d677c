#!/usr/bin/env bash
# How much host CPU the emulator's window uses while the calculator waits.
#
# Starts the real kv9emu under its own Xvfb server, lets it settle, and
# reports the CPU time of each of its threads over a measuring period for
# three cases: the entry screen with its blinking cursor, off (SHIFT AC),
# and, after ON, a key held (the PC's Right arrow held down, which the X
# server repeats; the window takes each repeat as a click, so the case
# comes last: the clicks go on for a while after the key is let go). CPU time is read from /proc/PID/task/*/stat (user + system
# ticks), so the figures are a share of one core.
#
#   bench/idle/idle_cpu.sh [KV9EMU] [SECONDS]
#
# KV9EMU defaults to build/app/kv9emu, SECONDS (per case) to 20. Needs
# Xvfb and xdotool (scripts/lib.sh installs both).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
emu="$(readlink -f "${1:-$root/build/app/kv9emu}")"
seconds="${2:-20}"
settle=3
[ -x "$emu" ] || { echo "idle_cpu: no emulator at $emu (build it first)" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is not installed" >&2; exit 2; }
done

display=""
for n in $(seq $((200 + $$ % 100)) 499); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "idle_cpu: no free display number" >&2; exit 2; }

server_pid="" emu_pid=""
cleanup() {
  [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  return 0
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY="$display" QT_QPA_PLATFORM=xcb

(cd "$(dirname "$emu")" && exec "$emu") >/dev/null 2>&1 &
emu_pid=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --pid "$emu_pid" --onlyvisible 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "idle_cpu: the emulator's window did not appear" >&2; exit 1; }
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"

ticks_per_second="$(getconf CLK_TCK)"

# "name ticks" for every thread of the emulator.
thread_ticks() {
  local stat rest
  for stat in /proc/"$emu_pid"/task/*/stat; do
    read -r line <"$stat" || continue
    # The name is in parentheses and may hold spaces; fields 14 and 15
    # (user and system time) follow it as the 12th and 13th.
    local name="${line#*(}"
    name="${name%)*}"
    rest="${line##*) }"
    set -- $rest
    echo "${name// /_} $((${12} + ${13}))"
  done
}

# Per-thread use over `seconds`: worker thread, GUI thread, the others and
# the whole process, as a percentage of one core.
measure() { # label
  local before after
  before="$(thread_ticks)"
  sleep "$seconds"
  after="$(thread_ticks)"
  awk -v label="$1" -v hz="$ticks_per_second" -v s="$seconds" '
    NR == FNR { start[$1 " " FNR] = $2; first[$1] += $2; next }
    { last[$1] += $2 }
    END {
      for (n in last) {
        d = last[n] - first[n]
        if (n == "QWorkerThread") worker += d
        else if (n == "kv9emu") gui += d
        else other += d
        total += d
      }
      f = 100 / (hz * s)
      printf "%-14s worker %6.2f%%  GUI %6.2f%%  other %6.2f%%  total %6.2f%%\n",
             label, worker * f, gui * f, other * f, total * f
    }' <(echo "$before") <(echo "$after")
}

echo "kv9emu: $emu"
echo "each case: ${settle} s to settle, then ${seconds} s measured (CPU time per thread, % of one core)"
sleep "$settle"
measure "entry screen"

xdotool key shift
sleep 0.3
xdotool key space
sleep "$settle"
measure "off"

xdotool key Escape # ON
sleep "$settle"
xdotool keydown Right
sleep "$settle"
measure "key held"
xdotool keyup Right
