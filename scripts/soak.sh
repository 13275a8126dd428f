#!/usr/bin/env bash
# A long window session stays flat. On a virtual X server, navsim flies start
# runs one after another at its fastest speed (max, F10) through SOAK_MINUTES
# minutes of session time (default 60), the flight view open (F3), with the
# pointer moving over the panel's zones (reference point, next leg, airbrake)
# and each run ended by the stop square; navmap follows in the same folder
# ("init", then "suivi auto"). After the first run and at the end it prints
# each program's resident memory (RSS) and open file descriptors, then the
# growth, and what the programs wrote on standard error. It fails (status 1)
# when navsim's or navmap's RSS grew by more than 2 MB, their descriptors grew,
# or anything appeared on standard error.
# Usage: bash scripts/soak.sh [BUILD_DIR]   (SOAK_MINUTES=5 for a short try;
# SOAK_FLIGHT_VIEW=0 leaves the flight view closed, to tell its memory apart)
# Skips (status 0, with a message) where Xvfb or xdotool is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${SOAK_MINUTES:-60}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
xsession_begin soak "${1:-build}" navsim navmap -- Xvfb xdotool
cp "$root/sample/Table1.txt" "$root/sample/cheminspatial.txt" "$root/sample/monde4.bmp" .

fail() {
  echo "soak: FAILED: $*" >&2
  for p in navsim navmap; do [ -s "$p-stderr.txt" ] && sed "s/^/soak: $p stderr: /" "$p-stderr.txt" >&2; done
  if command -v import >/dev/null; then
    import -window root /tmp/soak-failure.png 2>/dev/null && echo "soak: screen saved in /tmp/soak-failure.png" >&2
  fi
  exit 1
}

# Session time so far, in cycles of 0.2 s: one console line per cycle of a start run.
cycles() { xsession_lines console.txt; }
# Waits until the console has $1 lines, for $2 seconds at most.
wait_cycles() {
  local deadline=$((SECONDS + $2))
  while [ "$(cycles)" -lt "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# True when the console stays the same for a second.
stopped() {
  local before
  before="$(cycles)"
  sleep 1
  [ "$(cycles)" -eq "$before" ]
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
fds() { ls "/proc/$1/fd" | wc -l; }

# Room for navsim's window, navmap's and the flight view, moved under navsim's.
XSESSION_SCREEN="${XSESSION_SCREEN:-2800x1900x24}" xsession_start
xsession_start_program "$build/bin/navsim" --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
  --oxidiser 3000 --fuel 60 >console.txt 2>navsim-stderr.txt
navsim_pid=$xsession_last
win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear"
xsession_start_program "$build/bin/navmap" >/dev/null 2>navmap-stderr.txt
navmap_pid=$xsession_last
map="$(xsession_window "Carte1")" || fail "navmap's window did not appear"
sleep 0.5
xsession_click "$map" $PX_MAP_INIT
sleep 0.3
xsession_click "$map" $PX_MAP_FOLLOW

xsession_click "$win" $PX_CONVERSION
xsession_click "$win" $PX_PLAN
xsession_click "$win" $PX_REST   # on the panel, in no zone: the window takes the keys
if [ "${SOAK_FLIGHT_VIEW:-1}" != 0 ]; then
  xdotool key F3  # the flight view
  view=""
  for _ in $(seq 100); do
    view="$(xdotool search --onlyvisible --name "vue de vol" 2>/dev/null | head -n 1 || true)"
    [ -n "$view" ] && break
    sleep 0.1
  done
  [ -n "$view" ] || fail "F3 did not open the flight view"
  # Under navsim's window, where it hides none of navsim's controls (without a
  # window manager it opens where the screen has room).
  xdotool windowmove "$view" 0 1000
  sleep 0.3
  xsession_click "$win" $PX_REST
fi
xdotool key F10                # max

total=$((minutes * 60 * 5))        # cycles of session time
per_run=$((total < 3000 ? total : 3000))  # runs of ten minutes at most
zones=("$PX_REFERENCE" "$PX_NEXT_LEG" "$PX_AIRBRAKE")
runs=0
while [ "$(cycles)" -lt "$total" ]; do
  first=$(cycles)
  end=$((first + per_run))
  [ "$end" -le "$total" ] || end=$total
  # "start", pressed again if a click comes before the window has taken the
  # end of the previous run.
  for _ in 1 2 3; do
    xsession_point "$win" $PX_REST
    xsession_click "$win" $PX_START
    xsession_point "$win" $PX_REST
    wait_cycles $((first + 1)) 5 && break
  done
  wait_cycles $((first + 1)) 1 || fail "run $((runs + 1)) did not start"
  # Each zone for a share of the run, the pointer off the zones in between.
  for i in 0 1 2; do
    xsession_point "$win" ${zones[$i]}
    wait_cycles $((first + (end - first) * (2 * i + 1) / 7)) 600 || fail "run $((runs + 1)) stopped early"
    xsession_point "$win" $PX_REST
    wait_cycles $((first + (end - first) * (2 * i + 2) / 7)) 600 || fail "run $((runs + 1)) stopped early"
  done
  wait_cycles "$end" 600 || fail "run $((runs + 1)) stopped early"
  xsession_point "$win" $PX_STOP
  stopped || stopped || fail "run $((runs + 1)) went on on the stop square"
  runs=$((runs + 1))
  if [ "$runs" -eq 1 ]; then
    sleep 3.5  # a tick of navmap's following after the run's last position
    navsim_rss0=$(rss_kb "$navsim_pid") navsim_fds0=$(fds "$navsim_pid")
    navmap_rss0=$(rss_kb "$navmap_pid") navmap_fds0=$(fds "$navmap_pid")
    echo "soak: after run 1 ($(cycles) cycles, $(awk -v c="$(cycles)" 'BEGIN{printf "%.1f", c/300}') min): navsim RSS ${navsim_rss0} kB, ${navsim_fds0} fds; navmap RSS ${navmap_rss0} kB, ${navmap_fds0} fds"
  fi
done
sleep 3.5
kill -0 "$navsim_pid" 2>/dev/null || fail "navsim ended"
kill -0 "$navmap_pid" 2>/dev/null || fail "navmap ended"
navsim_rss1=$(rss_kb "$navsim_pid") navsim_fds1=$(fds "$navsim_pid")
navmap_rss1=$(rss_kb "$navmap_pid") navmap_fds1=$(fds "$navmap_pid")
echo "soak: at the end (run $runs, $(cycles) cycles, $(awk -v c="$(cycles)" 'BEGIN{printf "%.1f", c/300}') min): navsim RSS ${navsim_rss1} kB, ${navsim_fds1} fds; navmap RSS ${navmap_rss1} kB, ${navmap_fds1} fds"
status=0
for p in navsim navmap; do
  rss0=${p}_rss0 rss1=${p}_rss1 fds0=${p}_fds0 fds1=${p}_fds1
  growth=$((${!rss1} - ${!rss0}))
  echo "soak: $p RSS growth ${growth} kB (at most 2048), fds ${!fds0} -> ${!fds1}"
  [ "$growth" -le 2048 ] || { echo "soak: $p's memory grew by more than 2 MB" >&2; status=1; }
  [ "${!fds1}" -le "${!fds0}" ] || { echo "soak: $p's file descriptors grew" >&2; status=1; }
  if [ -s "$p-stderr.txt" ]; then
    echo "soak: $p wrote on standard error:" >&2
    head -n 20 "$p-stderr.txt" | sed "s/^/soak:   /" >&2
    status=1
  else
    echo "soak: $p standard error: nothing"
  fi
done
[ "$status" -eq 0 ] && echo "soak: passed" || echo "soak: FAILED"
exit "$status"
