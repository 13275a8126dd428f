#!/usr/bin/env bash
# The CPU share of navsim's window during a paced start run, on a virtual X
# server: the window's figures of the benchmarks (batch mode's is bench_run's
# PacedRun). Prints "window_cpu_percent=P", the main window alone, then
# "window_cpu_with_view_percent=P" once F3 has opened the flight view beside
# it, each over SECONDS of flight (default 20), each followed by a line against
# its goal (at most 1 % alone, 2 % with the view), and the machine's load.
# Usage: bash scripts/window-cpu.sh [BUILD_DIR] [SECONDS]
# Skips (status 0, with a message) where Xvfb or xdotool is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${2:-20}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
xsession_begin window-cpu "${1:-build}" navsim -- Xvfb xdotool
bin="$build/bin/navsim"

xsession_start
xsession_start_program "$bin" >console.txt 2>/dev/null
pid="$xsession_last"
win="$(xsession_window "pilotage annexe KLYM1")"
sleep 0.5
xsession_type_boxes "$win" 0 0 0 0 0 0 3000 500
xsession_point "$win" $PX_REST
xsession_click "$win" $PX_START
xsession_point "$win" $PX_REST
sleep 3  # past the start alignment

# The CPU share over SECONDS, printed as NAME=P, then against the goal GOAL (%).
measure() {
  local share over
  read -r share over < <(xsession_cpu_share "$pid" "$seconds")
  echo "$1=$share over $over s"
  echo "$3: $(xsession_against_goal "$share" "$2")"
}
measure window_cpu_percent 1 "main window alone during a paced run"

# The flight view beside it: F3 in the main window, then a few seconds for
# it to open and catch up with the flight.
xdotool key --window "$win" F3
xsession_window "navsim — vue de vol" >/dev/null
sleep 3
measure window_cpu_with_view_percent 2 "main window and flight view during a paced run"
