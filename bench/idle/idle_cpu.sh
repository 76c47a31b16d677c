#!/usr/bin/env bash
# How much host CPU the emulator's window uses while the calculator waits,
# against the floor of an empty Qt Widgets application with a 10 ms timer,
# both under one Xvfb server in the same run, so the report is a ratio.
#
# Cases, in this order, each measured after a settling time:
#   floor         kv9idlefloor: an empty widgets window with a 10 ms timer
#   entry screen  kv9emu just started: the entry line with its blinking cursor
#   off           SHIFT AC (the PC's Shift, then Space)
#   typing        after ON (Esc), "1" and Delete typed by turns, 10 keys/s
#   key held      the PC's Right arrow held down (the X server repeats it;
#                 it comes last, as the clicks go on for a while after)
# Each case is checked to have taken effect from the screen: the LCD window
# lit, or blank when off. Besides, the time from starting kv9emu to its LCD
# showing the entry screen.
#
# CPU time is read from /proc: per thread from /proc/PID/task/*/stat (the
# worker thread, the GUI thread), for the whole process from /proc/PID/stat,
# which also counts threads that ended between the two readings; the X
# server's own beside it. All as a share of one core.
#
#   bench/idle/idle_cpu.sh [--display N] [--seconds S] [--rounds R]
#                          [--out DIR] [KV9EMU]
#
# KV9EMU defaults to build/app/kv9emu, with kv9idlefloor taken from the same
# build tree (bench/idle/kv9idlefloor; --floor PATH to choose). --display
# picks the X display number (default: the first free from 200 + PID % 100),
# --seconds the measured time per case (default 20), --rounds how many
# times the cases run (medians are reported; default 1). kv9emu runs with
# settings and data folders of its own under the output folder (--out,
# default a new temporary folder, kept), so a remembered key map or memory
# of the user's changes nothing; its output is kept there too
# (kv9emu-ROUND.log). Needs Xvfb, xdotool and python3.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
display_number="" seconds=20 rounds=1 out="" emu="" floor=""
settle=3
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display_number="${2#:}"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --floor) floor="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "idle_cpu: unknown option $1" >&2; exit 2 ;;
    *) emu="$1"; shift ;;
  esac
done
emu="$(readlink -f "${emu:-$root/build/app/kv9emu}")"
[ -x "$emu" ] || { echo "idle_cpu: no emulator at $emu (build it first)" >&2; exit 2; }
if [ -z "$floor" ]; then
  floor="$(dirname "$(dirname "$emu")")/bench/idle/kv9idlefloor"
  [ -x "$floor" ] || floor="$root/build/bench/idle/kv9idlefloor"
fi
floor="$(readlink -f "$floor")"
[ -x "$floor" ] || { echo "idle_cpu: no floor program at $floor (build kv9idlefloor)" >&2; exit 2; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is not installed" >&2; exit 2; }
done
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || { echo "idle_cpu: bad --seconds" >&2; exit 2; }
[[ "$rounds" =~ ^[0-9]+$ && "$rounds" -gt 0 ]] || { echo "idle_cpu: bad --rounds" >&2; exit 2; }

if [ -n "$display_number" ]; then
  [[ "$display_number" =~ ^[0-9]+$ ]] || { echo "idle_cpu: bad --display" >&2; exit 2; }
  if [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; then
    echo "idle_cpu: display :$display_number is in use" >&2
    exit 2
  fi
else
  for n in $(seq $((200 + $$ % 100)) 499); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display_number=$n; break; fi
  done
  [ -n "$display_number" ] || { echo "idle_cpu: no free display number" >&2; exit 2; }
fi
display=":$display_number"
[ -n "$out" ] || out="$(mktemp -d -t kv9idle.XXXXXX)"
mkdir -p "$out"
out="$(readlink -f "$out")"
fbdir="$(mktemp -d -t kv9idlefb.XXXXXX)"

server_pid="" app_pid="" typist_pid=""
# Ends a process and waits for it; one that does not go on TERM gets KILL.
stop_process() { # pid
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  xdotool keyup Right >/dev/null 2>&1 || true
  stop_process "$typist_pid"; typist_pid=""
  stop_process "$app_pid"; app_pid=""
  stop_process "$server_pid"; server_pid=""
  rm -rf "$fbdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -fbdir "$fbdir" >"$out/xvfb.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X$display_number" ] || { echo "idle_cpu: Xvfb did not start" >&2; exit 1; }
screen="$fbdir/Xvfb_screen0"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
# Settings, data and cache of this run's own.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/config" XDG_DATA_HOME="$out/home/data" \
  XDG_CACHE_HOME="$out/home/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

ticks_per_second="$(getconf CLK_TCK)"
# User + system ticks of a process (all its threads, ended ones included).
process_ticks() { # pid
  local line rest
  read -r line <"/proc/$1/stat" || { echo 0; return; }
  rest="${line##*) }"
  set -- $rest
  echo $((${12} + ${13}))
}
# "name ticks" for every live thread of a process.
thread_ticks() { # pid
  local stat line rest name
  for stat in /proc/"$1"/task/*/stat; do
    read -r line <"$stat" 2>/dev/null || continue
    name="${line#*(}"
    name="${name%)*}"
    rest="${line##*) }"
    set -- $rest
    echo "${name// /_} $((${12} + ${13}))"
  done
}

# One case of `app_pid`: "label worker% gui% other% total% xserver%".
measure() { # label
  local threads_before threads_after total_before total_after x_before x_after
  threads_before="$(thread_ticks "$app_pid")"
  total_before="$(process_ticks "$app_pid")"
  x_before="$(process_ticks "$server_pid")"
  sleep "$seconds"
  threads_after="$(thread_ticks "$app_pid")"
  total_after="$(process_ticks "$app_pid")"
  x_after="$(process_ticks "$server_pid")"
  awk -v label="$1" -v hz="$ticks_per_second" -v s="$seconds" \
      -v total=$((total_after - total_before)) -v xs=$((x_after - x_before)) '
    NR == FNR { first[$1] += $2; next }
    { last[$1] += $2 }
    END {
      for (n in last) {
        d = last[n] - first[n]
        if (n == "QWorkerThread") worker += d
        else if (n == "kv9emu" || n == "kv9idlefloor") gui += d
      }
      f = 100 / (hz * s)
      other = total - worker - gui
      printf "%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", label, worker * f, gui * f, other * f,
             total * f, xs * f
    }' <(echo "$threads_before") <(echo "$threads_after")
}

window_of() { # pid -> window id
  local window=""
  for _ in $(seq 200); do
    window="$(xdotool search --pid "$1" --onlyvisible 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.05
  done
  echo "$window"
}

# The LCD's state in the window: "lit N" or "blank".
lcd_state() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  python3 "$here/lcd_state.py" state "$screen" "$WIDTH" "$HEIGHT" "$X" "$Y"
}
expect_lcd() { # label lit|blank
  local state
  state="$(lcd_state)"
  if [ "${state%% *}" != "$2" ]; then
    echo "idle_cpu: $1: the LCD is '$state', '$2' expected; the case did not take effect" >&2
    exit 1
  fi
}

results="$out/results.tsv"
: >"$results"
starts="$out/start_ms.txt"
: >"$starts"
for round in $(seq "$rounds"); do
  # The floor.
  "$floor" >"$out/floor-$round.log" 2>&1 &
  app_pid=$!
  window="$(window_of "$app_pid")"
  [ -n "$window" ] || { echo "idle_cpu: the floor's window did not appear" >&2; exit 1; }
  sleep "$settle"
  measure "floor" >>"$results"
  stop_process "$app_pid"; app_pid=""

  # The emulator, fresh: no memory kept from an earlier round.
  rm -rf "$XDG_CONFIG_HOME"/* "$XDG_DATA_HOME"/*
  start_ns="$(date +%s%N)"
  (cd "$(dirname "$emu")" && exec "$emu") >"$out/kv9emu-$round.log" 2>&1 &
  app_pid=$!
  # Fresh settings put the 306 x 671 window at the screen's top-left corner.
  python3 "$here/lcd_state.py" wait-lit "$screen" 306 671 0 0 "$start_ns" 10 >>"$starts" || true
  window="$(window_of "$app_pid")"
  [ -n "$window" ] || { echo "idle_cpu: the emulator's window did not appear" >&2; exit 1; }
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
  sleep "$settle"
  expect_lcd "entry screen" lit
  measure "entry screen" >>"$results"

  xdotool key shift
  sleep 0.3
  xdotool key space
  sleep "$settle"
  expect_lcd "off" blank
  measure "off" >>"$results"

  xdotool key Escape # ON
  sleep "$settle"
  expect_lcd "after ON" lit
  keys=()
  for _ in $(seq $((seconds * 10 / 2 + 20))); do keys+=(1 Delete); done
  xdotool key --delay 100 "${keys[@]}" &
  typist_pid=$!
  sleep 1
  measure "typing 10/s" >>"$results"
  expect_lcd "typing" lit
  stop_process "$typist_pid"; typist_pid=""

  xdotool keydown Right
  sleep "$settle"
  measure "key held" >>"$results"
  xdotool keyup Right
  expect_lcd "key held" lit
  stop_process "$app_pid"; app_pid=""
done

echo "kv9emu: $emu"
echo "floor:  $floor"
echo "output: $out (per-round figures in results.tsv, the programs' output in *.log)"
echo "each case: ${settle} s to settle, then ${seconds} s measured, ${rounds} round(s), medians;"
echo "CPU time as % of one core; ratio = total / the floor's total"
start_median="$(grep -v timeout "$starts" | sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "none" }')"
awk -F'\t' -v start="$start_median" '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  {
    if (!($1 in seen)) { seen[$1] = 1; order[++cases] = $1 }
    for (k = 2; k <= 6; ++k) col[$1, k] = col[$1, k] " " $k
  }
  END {
    printf "%-14s %8s %8s %8s %8s %8s %8s\n", "case", "worker", "GUI", "other", "total", "ratio", "Xvfb"
    fl = median(col["floor", 5])
    for (c = 1; c <= cases; ++c) {
      name = order[c]
      t = median(col[name, 5])
      printf "%-14s %7.2f%% %7.2f%% %7.2f%% %7.2f%% %8.3f %7.2f%%\n", name, median(col[name, 2]),
             median(col[name, 3]), median(col[name, 4]), t, (fl > 0 ? t / fl : 0), median(col[name, 6])
    }
    printf "start to a live LCD: %s ms (median)\n", start
  }' "$results"
