#!/usr/bin/env bash
# The journal: a session flown with the pointer over the zones (reference,
# next leg, airbrake, stop), and one that ends on a floating-point fault and
# then flies "copie manuelle", each replayed in batch mode in another folder:
# every file and the console byte for byte (the GPX track's times of day
# included: the journal holds the runs' clocks), and the panel at three
# session times as the window saved it then.
#   bash scripts/x/replay.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin replay "${1:-build}"

times=(--snapshot at.png --at 20 --at 40.2 --at 61)
tracks=(--track t.gpx) # its times of day come from the journal's clocks
# The session of folder f saves its panel at 30 s too: its manual run's
# pointer moves at 30 s and 40.2 s of session time, when those panels appear.
declare -A more_times=([z]="" [f]="--at 30")
# Flies a session recorded in journal j.nj of folder $1; the steps are the
# function $2; then closes the window.
record_session() {
  local more
  read -r -a more <<<"${more_times[$1]}"
  mkdir -p "$1"
  cp "$root/sample/Table1.txt" "$1/"
  x_navsim_in "$1" --journal j.nj "${times[@]}" "${more[@]}" "${tracks[@]}"
  "$2"
  x_navsim_stop
}
zones_session() {
  x_type_boxes 0 0 0 0 0 0 3000 60
  xsession_click "$win" $PX_CONVERSION
  xsession_click "$win" $PX_PLAN
  xsession_point "$win" $PX_REST
  xsession_click "$win" $PX_START
  xsession_point "$win" $PX_REST
  xdotool key F8 # ×10
  x_growth z/console.txt 20 10 || x_fail "the recorded run did not start"
  # Each zone for 30 cycles, with 30 cycles in no zone after each.
  local zone
  for zone in "$PX_REFERENCE" "$PX_REST" "$PX_NEXT_LEG" "$PX_REST" "$PX_AIRBRAKE" "$PX_REST"; do
    xsession_point "$win" $zone
    x_growth z/console.txt 30 10 || x_fail "the recorded run stopped early"
  done
  x_growth z/console.txt 320 20 || x_fail "the recorded run did not reach its first minute"
  xsession_point "$win" $PX_STOP
  x_still z/console.txt || x_fail "the recorded run went on on the stop square"
}
fault_session() {
  x_type_boxes 0 0 0 0 0 20 3000 60
  # start: the vertical speed without a total speed faults in the set-up.
  xsession_click "$win" $PX_START
  local box
  box="$(x_error_box)" || x_fail "no error box after the fault"
  x_close_error_box "$box"
  xsession_click "$win" $PX_MANUAL
  # The manual run writes no console: its clock is the panels it saves.
  xsession_point "$win" $PX_VERTICAL_UP
  xdotool key F8 # ×10
  x_wait 20 test -s f/at-30.png || x_fail "the manual run did not reach 30 s"
  xsession_point "$win" $PX_VERTICAL_DOWN
  x_wait 10 test -s f/at-40.2.png || x_fail "the manual run did not reach 40.2 s"
  xsession_point "$win" $PX_REST
  x_wait 20 test -s f/at-61.png || x_fail "the manual run did not reach 61 s"
  xsession_point "$win" $PX_STOP
  # The run's end is in the journal: the fault's, then this one's.
  x_wait 5 runs_ended f/j.nj 2 || x_fail "the manual run went on on the stop square"
}
# True once journal $1 holds the ends of $2 runs.
runs_ended() {
  [ "$(grep -c '^end ' "$1")" -ge "$2" ]
}
record_session z zones_session
record_session f fault_session
for s in z f; do
  [ -s "$s/j.nj" ] || x_fail "session $s left no journal"
  mkdir "$s-replay"
  read -r -a more <<<"${more_times[$s]}"
  (cd "$s-replay" && "$bin" --batch --replay "../$s/j.nj" "${times[@]}" "${more[@]}" "${tracks[@]}" \
    >console.txt 2>stderr.txt) || true
  head -n -17 "$s-replay/console.txt" >"$s-replay/trace.txt"
  cmp -s "$s/console.txt" "$s-replay/trace.txt" ||
    x_fail "session $s: the replay's console differs ($(wc -l <"$s/console.txt") and $(wc -l <"$s-replay/trace.txt") lines)"
  for f in mot1.txt mot2.txt mot3.txt mot4.txt mot5.txt mot6.txt mot7.txt mot8.txt carte.txt trajectoire.txt \
    cheminspatial.txt at-20.png at-30.png at-40.2.png at-61.png t.gpx; do
    if [ -e "$s/$f" ] || [ -e "$s-replay/$f" ]; then
      cmp -s "$s/$f" "$s-replay/$f" || x_fail "session $s: the replay's $f differs"
    fi
  done
  for at in 20 40.2 61; do
    [ -e "$s/at-$at.png" ] || x_fail "session $s: the window saved no panel at $at s"
  done
  [ -e "$s/t.gpx" ] || x_fail "session $s: the window wrote no GPX track"
  grep -q '^pace 10 [0-9]*$' "$s/j.nj" || x_fail "session $s: the journal holds no change of speed to x10"
  x_say "session $s replayed byte for byte ($(wc -l <"$s/console.txt") console lines, $(grep -c '^c ' "$s/j.nj") cursor changes, the panel at each time asked, the GPX track with its times)"
done
x_end
