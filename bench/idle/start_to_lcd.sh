#!/usr/bin/env bash
# The time from starting kv9emu to its LCD showing the entry screen, read
# from the screen of an Xvfb (lcd_state.py), for one or more builds in
# interleaved runs, each with fresh settings and data folders; medians.
#
#   bench/idle/start_to_lcd.sh [--display N] [--runs R] KV9EMU [KV9EMU...]
#
# R (default 10) runs of each, one build after the other. Needs Xvfb and
# python3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
display_number="" runs=10 emus=()
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display_number="${2#:}"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "start_to_lcd: unknown option $1" >&2; exit 2 ;;
    *) emus+=("$(readlink -f "$1")"); shift ;;
  esac
done
[ ${#emus[@]} -gt 0 ] || { echo "start_to_lcd: no kv9emu given" >&2; exit 2; }
for emu in "${emus[@]}"; do
  [ -x "$emu" ] || { echo "start_to_lcd: no emulator at $emu" >&2; exit 2; }
done
for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "start_to_lcd: $tool is not installed" >&2; exit 2; }
done
if [ -z "$display_number" ]; then
  for n in $(seq $((300 + $$ % 100)) 599); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display_number=$n; break; fi
  done
fi
[ -n "$display_number" ] || { echo "start_to_lcd: no free display number" >&2; exit 2; }

work="$(mktemp -d -t kv9start.XXXXXX)"
server_pid="" app_pid=""
stop_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop_process "$app_pid"
  stop_process "$server_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mkdir -p "$work/fb"
Xvfb ":$display_number" -screen 0 1024x768x24 -nolisten tcp -fbdir "$work/fb" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.05; done
export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"

for _ in $(seq "$runs"); do
  for k in "${!emus[@]}"; do
    rm -rf "$HOME"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    start_ns="$(date +%s%N)"
    (cd "$(dirname "${emus[$k]}")" && exec "${emus[$k]}") >/dev/null 2>&1 &
    app_pid=$!
    # Fresh settings: the 306 x 671 window at the top-left corner.
    ms="$(python3 "$here/lcd_state.py" wait-lit "$work/fb/Xvfb_screen0" 306 671 0 0 "$start_ns" 10 || true)"
    echo "$k $ms" >>"$work/times"
    stop_process "$app_pid"
    app_pid=""
  done
done
for k in "${!emus[@]}"; do
  awk -v k="$k" -v emu="${emus[$k]}" '$1 == k && $2 != "timeout" { v[++n] = $2 }
    END {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      m = n ? ((n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) : -1
      printf "%s: start to a live LCD, median %s ms of %d runs\n", emu, m, n
    }' "$work/times"
done
