#!/usr/bin/env bash
# The speeds: the sample flown from the same boxes, the pointer still on
# "start", at ×10 and at ×1, each paused with F4 at the same cycle past the
# first position record, then stopped with Échap, leaves the same files byte
# for byte (console, engine files, position files, telemetry, panel
# snapshot), and journals that differ only in their lines of speed, pause
# and clock.
#   bash scripts/x/speeds.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin speeds "${1:-build}"

# A cycle takes 0.2 s at ×1, time enough to pause it at a given cycle; at ×10
# the pause comes a few cycles after the one asked for, so that run is flown
# first.
speed_files=(console.txt t.csv at.png mot1.txt mot2.txt mot3.txt mot4.txt mot5.txt mot6.txt mot7.txt mot8.txt
  carte.txt trajectoire.txt cheminspatial.txt)
# Flies the sample plan in folder $1 at the speed of key $2, pauses the run
# once it has flown $3 cycles, then stops it and closes the window; the cycles
# flown when it paused in $paused_at.
speed_session() {
  mkdir "$1"
  cp "$root/sample/Table1.txt" "$1/"
  x_navsim_in "$1" --journal j.nj --telemetry t.csv --snapshot at.png --at 30 "${x_on_ground[@]}" --fuel 60
  xsession_click "$win" $PX_CONVERSION
  xsession_click "$win" $PX_PLAN
  # The pointer stays on "start" (in no zone) from the press to the end: the
  # run reads it there from its first cycle, whatever the speed.
  xsession_point "$win" $PX_START
  xdotool key "$2"
  xsession_click "$win" $PX_START
  local n deadline=$((SECONDS + ($3 / 5 + 30) * slow))
  while n="$(x_lines "$1/console.txt")" && [ "$n" -lt "$3" ]; do
    [ "$SECONDS" -lt "$deadline" ] || x_fail "the run at $2 flew only $n of $3 cycles in time"
    if [ $(($3 - n)) -gt 5 ]; then sleep 0.1; else sleep 0.005; fi
  done
  xdotool key F4
  x_still "$1/console.txt" || x_fail "the run at $2 went on after F4 (pause)"
  paused_at="$(x_lines "$1/console.txt")"
  xdotool key Escape
  x_still "$1/console.txt" || x_fail "the paused run at $2 went on after Échap"
  x_navsim_stop
}
speed_session speed10 F8 301
cycles10=$paused_at
speed_session speed1 F5 "$cycles10"
cycles1=$paused_at
if [ "$cycles1" -eq "$cycles10" ]; then
  for f in "${speed_files[@]}"; do
    [ -e "speed10/$f" ] || x_fail "the run at ×10 left no $f"
    cmp -s "speed10/$f" "speed1/$f" || x_fail "the runs at ×10 and ×1, stopped at the same cycle, left different $f"
  done
  # The journals differ only where they record the time bar and the clock:
  # the speed, the cycle shown when F4 came, and the run's wall-clock start.
  timeless() { grep -v -E '^(pace|pause|resume|clock)( |$)' "$1"; }
  cmp -s <(timeless speed10/j.nj) <(timeless speed1/j.nj) ||
    x_fail "the runs at ×10 and ×1, stopped at the same cycle, left journals that differ beyond their speed, pause and clock"
  x_say "at ×10 and at ×1, paused at cycle $cycles10 and stopped, the sample left the same files byte for byte (${#speed_files[@]} files, $(wc -l <speed1/console.txt) console lines)"
else
  # The pause at ×1 came late (a loaded machine): the files written as the
  # run goes must agree on the cycles both flew.
  common=$((cycles10 < cycles1 ? cycles10 : cycles1))
  cmp -s <(head -n "$common" speed10/console.txt) <(head -n "$common" speed1/console.txt) ||
    x_fail "the runs at ×10 and ×1 wrote different consoles within their first $common cycles"
  cmp -s <(head -n $((common + 1)) speed10/t.csv) <(head -n $((common + 1)) speed1/t.csv) ||
    x_fail "the runs at ×10 and ×1 wrote different telemetry within their first $common cycles"
  for f in at.png carte.txt trajectoire.txt cheminspatial.txt; do
    cmp -s "speed10/$f" "speed1/$f" || x_fail "the runs at ×10 and ×1 left different $f"
  done
  x_say "at ×10 and at ×1 the sample wrote the same files over the first $common cycles (the pause at ×1 came at cycle $cycles1, not $cycles10: the whole files were not compared)"
fi
x_end
