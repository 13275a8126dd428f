#!/usr/bin/env bash
# navsim on a real (virtual) X server, driven with the real pointer and keys:
#   1. during a flight, the pointer on the stop square stops the run;
#   2. with another program's window over the stop square and the pointer on
#      it, the run goes on; once that window is gone, the same pointer
#      position is over navsim again and stops the run;
#   3. the time keys: F4 pauses a run and resumes it, F10 flies it as fast as
#      the machine goes, Échap stops it (a new start then flies); F3 opens the
#      flight view during a run, and its screenshot shows the flight;
#   4. the boxes without typing: from --altitude ... --fuel, and from F2 in a
#      later window (the boxes of the last start, kept in the configuration
#      folder, here one of the check's own);
#   5. the journal: a session flown with the pointer over the zones (reference,
#      next leg, airbrake, stop), and one that ends on a floating-point fault
#      and then flies "copie manuelle", each replayed in batch mode in another
#      folder: every file and the console byte for byte (the GPX track's
#      times of day included: the journal holds the runs' clocks), and the
#      panel at three session times as the window saved it then;
#   6. the plan editor: --edit-plan with the sample's boxes as options opens
#      it on the folder's Table1.txt; the first waypoint, dragged with the
#      real pointer, changes the flown preview's verdict; Ctrl+S writes the
#      plan; Ctrl+Z gives back the first verdict (needs ImageMagick's import
#      to read the pixels);
#   7. the status line, read from screenshots of its strip (ImageMagick's
#      import): "plan de vol en txt" and "conversion" in a folder without plan
#      files each change it, with nothing on the console and no file written;
#      a box that is not a number, the focus being on another box: after the
#      error box, closed with Return, the status line names that box (another
#      box, another line), and a number typed without a click replaces its
#      text (the focus and the selection are on it), so "start" flies;
#   8. the speeds: the sample flown from the same boxes, the pointer still on
#      "start", at ×10 and at ×1, each paused with F4 at the same cycle past
#      the first position record, then stopped with Échap, leaves the same
#      files byte for byte (console, engine files, position files,
#      telemetry, panel snapshot), and journals that differ only in their
#      lines of speed, pause and clock.
# Usage: bash scripts/xcheck.sh [BUILD_DIR]   (default build/)
# With a sanitized build (make test-x-asan), a report of AddressSanitizer,
# LeakSanitizer or UndefinedBehaviorSanitizer from any program is a failure;
# leaks inside the system's own libraries are suppressed as scripts/lsan.supp
# says, and the waits are longer for the slower programs.
# Skips (status 0, with a message) where Xvfb, xdotool or xmessage is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
xsession_begin xcheck "${1:-build}" navsim -- Xvfb xdotool xmessage
bin="$build/bin/navsim"

# A sanitized build writes its reports into sanitizer.<pid> in the check's
# folder rather than on standard error, so that none goes unseen.
slow=1
sanitized=""
if grep -q '^NAV_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  sanitized=1
  slow=3
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer:print_stacktrace=1"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  export XSESSION_WINDOW_WAIT=45
  echo "xcheck: sanitized build"
fi
# Prints the sanitizers' reports; false when there is none.
sanitizer_reports() {
  local f found=1
  for f in "$work"/sanitizer.*; do
    [ -s "$f" ] || continue
    sed "s|^|xcheck: $(basename "$f"): |" "$f" >&2
    found=0
  done
  return $found
}

fail() {
  echo "xcheck: FAILED: $*" >&2
  [ -s stderr.txt ] && sed "s/^/xcheck: stderr: /" stderr.txt >&2
  for e in */stderr.txt; do [ -s "$e" ] && sed "s|^|xcheck: $e: |" "$e" >&2; done 2>/dev/null || true
  [ -z "$sanitized" ] || sanitizer_reports || true
  ps aux | grep "[b]in/navsim" >&2 || true
  rm -rf /tmp/xcheck-work && cp -r "$work" /tmp/xcheck-work 2>/dev/null && echo "xcheck: its folder is copied to /tmp/xcheck-work" >&2
  if command -v import >/dev/null; then import -window root "$work/screen.png" 2>/dev/null && cp "$work/screen.png" /tmp/xcheck-failure.png && echo "xcheck: screen saved in /tmp/xcheck-failure.png" >&2; fi
  exit 1
}

# Waits until the console trace has grown by at least $1 lines within $2 seconds.
wait_growth() {
  local before
  before="$(xsession_lines console.txt)"
  for _ in $(seq $(($2 * 10 * slow))); do
    [ "$(($(xsession_lines console.txt) - before))" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# True when the console trace stays the same for $1 seconds after a short settling time.
stays_still() {
  sleep "$slow"
  local before
  before="$(xsession_lines console.txt)"
  sleep "$1"
  [ "$(xsession_lines console.txt)" -eq "$before" ]
}

xsession_start
echo "xcheck: Xvfb on $DISPLAY"
xsession_start_program "$bin" >console.txt 2>stderr.txt
navsim_pid=$xsession_last
win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear"
sleep 0.5

# At rest on the ground, 3000 kg of oxidiser and 500 kg of fuel (client pixels
# of the edit boxes, from the window's design).
for box in "376 210 0" "376 263 0" "376 322 0" "376 386 0" "688 386 0" "376 442 0" "364 18 3000" "364 58 500"; do
  set -- $box
  xsession_type "$win" "$1" "$2" "$3"
done

start_run() {
  xsession_point "$win" 20 520  # on the panel, in no zone
  xsession_click "$win" 157 122  # "start"
  xsession_point "$win" 20 520
  wait_growth 5 5 || fail "the run did not start (console: $(xsession_lines console.txt) lines; $(cat stderr.txt))"
}

# 1. The pointer on the stop square stops the run.
start_run
xsession_point "$win" 270 110
stays_still 1.5 || fail "the run went on with the pointer on navsim's stop square"
echo "xcheck: the pointer on the stop square stopped the run"

# 2. Another program's window over the stop square: the run goes on.
start_run
eval "$(xdotool getwindowgeometry --shell "$win")"
xsession_start_program xmessage -geometry "200x90+$((X + 180))+$((Y + 70))" "un autre programme" 2>/dev/null
other_pid=$xsession_last
xsession_window xmessage >/dev/null || fail "the other program's window did not appear"
sleep 0.3
xdotool mousemove "$((X + 270))" "$((Y + 110))"
eval "$(xdotool getmouselocation --shell)"
# The top-level window under the pointer is the other program's, not navsim's.
[ "$WINDOW" != "$win" ] || fail "the pointer is over navsim's window, not over the other program's ($other)"
wait_growth 10 5 || fail "the run stopped while the pointer was over another program's window"
echo "xcheck: over another program's window on the stop square, the run went on"

# Once that window is gone, the pointer is over navsim's stop square again.
kill "$other_pid"
wait "$other_pid" 2>/dev/null || true
stays_still 1.5 || fail "the run went on once the pointer was back over navsim's stop square"
echo "xcheck: with the other window gone, the stop square stopped the run"
# 3. The time keys, pressed as a user does (to the window under the pointer).
start_run
xdotool key F4
stays_still 1.5 || fail "the run went on after F4 (pause)"
xdotool key F4
wait_growth 5 5 || fail "the run did not resume after F4 again"
echo "xcheck: F4 paused the run and F4 again resumed it"
xdotool key F10
wait_growth 1000 10 || fail "F10 (as fast as it goes) did not speed the run up"
echo "xcheck: F10 flew the run faster than real time"
xdotool key Escape
stays_still 1.5 || fail "the run went on after Échap (stop)"
xdotool key F5
start_run
xdotool key Escape
stays_still 1.5 || fail "the second run went on after Échap"
echo "xcheck: Échap stopped the run, and a new start flew"

# The flight view: F3 opens it during a paced run, a window of its own beside
# the main one, and it draws the flight: its screenshot shows the time cursor
# in its graphs and the vehicle in the plan view, red.
start_run
xsession_point "$win" 20 520
xdotool key F3
view=""
for _ in $(seq $((100 * slow))); do
  view="$(xdotool search --onlyvisible --name "vue de vol" 2>/dev/null | head -n 1 || true)"
  [ -n "$view" ] && break
  sleep 0.1
done
[ -n "$view" ] || fail "F3 did not open the flight view"
[ "$view" != "$win" ] || fail "the flight view is not a window of its own"
kill -0 "$navsim_pid" 2>/dev/null || fail "navsim ended after F3"
wait_growth 5 5 || fail "the run stopped when the flight view opened"
if command -v import >/dev/null && command -v convert >/dev/null; then
  sleep 1  # the view's next refresh
  import -window "$view" view.png || fail "no screenshot of the flight view"
  red="$(convert view.png -fill black +opaque "rgb(200,0,0)" -fill white -opaque "rgb(200,0,0)" \
    -format "%[fx:round(mean*w*h)]" info:)"
  [ "$red" -ge 100 ] || fail "the flight view's screenshot shows no cursor nor vehicle ($red red pixels)"
  echo "xcheck: F3 opened the flight view during the run; its screenshot has $red pixels of the cursor's red"
else
  echo "xcheck: F3 opened the flight view during the run (screenshot skipped: ImageMagick is not installed)"
fi
# The view took the keys as it opened: give them back to the main window.
xsession_point "$win" 20 520
xdotool windowfocus "$win"
xdotool key Escape
stays_still 1.5 || fail "the run went on after Échap with the flight view open"

# 4. The boxes filled without typing: by the options, then by F2 in a later window.
xsession_stop_program "$navsim_pid"
rm -rf "$XDG_CONFIG_HOME"
# Starts navsim with the boxes given as options (and the arguments after
# $1), flies a start and stops it with Échap; $1 names the session.
options_run() {
  local what="$1"
  shift
  xsession_start_program "$bin" "$@" --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
    --oxidiser 3000 --fuel 500 >console.txt 2>stderr.txt
  navsim_pid=$xsession_last
  win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear $what"
  sleep 0.5
  start_run
  xdotool key Escape
  stays_still 1.5 || fail "the run $what went on after Échap"
}
options_run "from the options"
echo "xcheck: the options filled the boxes, and the run flew"
xsession_stop_program "$navsim_pid"
[ -s "$XDG_CONFIG_HOME/navsim/conditions.ini" ] || fail "the boxes of the start were not kept"
xsession_start_program "$bin" >console.txt 2>stderr.txt
navsim_pid=$xsession_last
win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear again"
sleep 0.5
xsession_click "$win" 20 520  # on the panel, in no zone: the window takes the keys
xdotool key F2
sleep 0.3
start_run
xdotool key Escape
stays_still 1.5 || fail "the run from F2 went on after Échap"
echo "xcheck: F2 gave back the boxes of the last start, and the run flew"

# 5. The journal, replayed in batch mode.
xsession_stop_program "$navsim_pid"
# The three window sessions so far left a journal each in the user's data
# folder, each with its start; one started with --no-journal leaves none.
count_journals() { find "$XDG_DATA_HOME/navsim/journals" -maxdepth 1 -type f 2>/dev/null | wc -l; }
[ "$(count_journals)" -eq 3 ] || fail "three window sessions left $(count_journals) journals in $XDG_DATA_HOME/navsim/journals"
for j in "$XDG_DATA_HOME"/navsim/journals/*; do
  head -n 1 "$j" | grep -q '^navsim-journal [0-9]*$' || fail "$j does not begin as a journal"
  grep -q '^press start$' "$j" || fail "$j holds no start"
done
options_run "with --no-journal" --no-journal
xsession_stop_program "$navsim_pid"
[ "$(count_journals)" -eq 3 ] || fail "a session with --no-journal left a journal"
echo "xcheck: every window session left its journal in the data folder, and --no-journal none"
cp "$root/sample/Table1.txt" .
times=(--snapshot at.png --at 20 --at 40.2 --at 61)
tracks=(--track t.gpx)  # its times of day come from the journal's clocks
# Flies a session recorded in journal $1 from its folder; the steps are the
# function $2; then closes the window.
record_session() {
  mkdir -p "$1"
  (cd "$1" && cp ../Table1.txt . && exec "$bin" --journal j.nj "${times[@]}" "${tracks[@]}" >console.txt 2>stderr.txt) &
  navsim_pid=$!
  xsession_pids+=("$navsim_pid")
  win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear for the journal"
  sleep 0.5
  "$2"
  xsession_stop_program "$navsim_pid"
}
wait_file_growth() {  # $1 lines more in $2 within $3 s
  local before
  before="$(xsession_lines "$2")"
  for _ in $(seq $(($3 * 10 * slow))); do
    [ "$(($(xsession_lines "$2") - before))" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
type_boxes() {  # the eight boxes, in their order
  local i=0
  for box in "376 210" "376 263" "376 322" "376 386" "688 386" "376 442" "364 18" "364 58"; do
    set -- $box
    i=$((i + 1))
    xsession_type "$win" "$1" "$2" "${boxes[$i]}"
  done
}
zones_session() {
  boxes=(_ 0 0 0 0 0 0 3000 60)
  type_boxes
  xsession_click "$win" 144 177  # conversion
  xsession_click "$win" 504 177  # plan de vol en txt
  xsession_point "$win" 20 520
  xsession_click "$win" 157 122  # start
  xsession_point "$win" 20 520
  xdotool key F8  # x10
  wait_file_growth 20 z/console.txt 10 || fail "the recorded run did not start"
  for zone in "615 115" "20 520" "415 115" "20 520" "515 115" "20 520"; do
    set -- $zone
    xsession_point "$win" "$1" "$2"
    sleep 0.7
  done
  wait_file_growth 320 z/console.txt 20 || fail "the recorded run did not reach its first minute"
  xsession_point "$win" 270 110  # stop
  (cd z && stays_still 1.5) || fail "the recorded run went on on the stop square"
}
fault_session() {
  boxes=(_ 0 0 0 0 0 20 3000 60)
  type_boxes
  xsession_click "$win" 157 122  # start: the vertical speed without a total speed faults in the set-up
  local box
  box="$(xsession_window navsim)" || fail "no error box after the fault"
  xsession_click "$box" 20 20
  xdotool key Return
  sleep 0.5
  xsession_click "$win" 480 122  # copie manuelle
  xsession_point "$win" 325 555  # vertical engines up
  xdotool key F8
  sleep 3
  xsession_point "$win" 425 555  # vertical engines down
  sleep 1
  xsession_point "$win" 20 520
  sleep 4  # past the last snapshot's time
  xsession_point "$win" 270 110  # stop
  sleep 1.5
}
record_session z zones_session
record_session f fault_session
for s in z f; do
  [ -s "$s/j.nj" ] || fail "session $s left no journal"
  mkdir "$s-replay"
  (cd "$s-replay" && "$bin" --batch --replay "../$s/j.nj" "${times[@]}" "${tracks[@]}" >console.txt 2>stderr.txt) || true
  head -n -17 "$s-replay/console.txt" >"$s-replay/trace.txt"
  cmp -s "$s/console.txt" "$s-replay/trace.txt" || fail "session $s: the replay's console differs ($(wc -l <"$s/console.txt") and $(wc -l <"$s-replay/trace.txt") lines)"
  for f in mot1.txt mot2.txt mot3.txt mot4.txt mot5.txt mot6.txt mot7.txt mot8.txt carte.txt trajectoire.txt cheminspatial.txt at-20.png at-40.2.png at-61.png t.gpx; do
    if [ -e "$s/$f" ] || [ -e "$s-replay/$f" ]; then
      cmp -s "$s/$f" "$s-replay/$f" || fail "session $s: the replay's $f differs"
    fi
  done
  for at in 20 40.2 61; do
    [ -e "$s/at-$at.png" ] || fail "session $s: the window saved no panel at $at s"
  done
  [ -e "$s/t.gpx" ] || fail "session $s: the window wrote no GPX track"
  grep -q '^pace 10 [0-9]*$' "$s/j.nj" || fail "session $s: the journal holds no change of speed to x10"
  echo "xcheck: session $s replayed byte for byte ($(wc -l <"$s/console.txt") console lines, $(grep -c '^c ' "$s/j.nj") cursor changes, panel at three times, the GPX track with its times)"
done

# 6. The plan editor.
if command -v import >/dev/null && command -v convert >/dev/null; then
  mkdir editor
  cp "$root/sample/Table1.txt" editor/
  # The preview flies from the options' boxes (else it would take those of
  # the last start above, which fault).
  (cd editor && exec "$bin" --edit-plan --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
    --oxidiser 3000 --fuel 60 >console.txt 2>stderr.txt) &
  editor_pid=$!
  xsession_pids+=("$editor_pid")
  ed="$(xsession_window "navsim — plan de vol \\(Table1\\.txt\\)")" || fail "--edit-plan did not open the plan editor"
  eval "$(xdotool getwindowgeometry --shell "$ed")"
  # The verdict: the lower part of the right-hand column, under the profile.
  verdict_shot() {
    import -window "$ed" -crop "$((WIDTH / 2 - 50))x$((HEIGHT / 5))+$((WIDTH / 2 + 40))+$((HEIGHT * 7 / 10))" \
      +repage "editor/$1.png"
  }
  # Waits until the verdict stands still for a second (the preview flown).
  verdict_settled() {
    local last="" now
    for _ in $(seq 40); do
      sleep 0.5
      verdict_shot "$1"
      now="$(md5sum <"editor/$1.png")"
      [ "$now" = "$last" ] && return 0
      last="$now"
    done
    return 1
  }
  verdict_settled first || fail "the plan editor's verdict did not settle"
  # The base point is the only green of the window: a 12-pixel square whose
  # centre holds the first waypoint.
  import -window "$ed" editor/window.png
  read -r bx by < <(convert editor/window.png txt:- |
    awk -F'[,:]' 'tolower($0) ~ /#00823c/ { x = $1 + 0; y = $2 + 0; if (n++ == 0 || x < mx) mx = x; if (n == 1 || y < my) my = y }
                  END { if (n) print mx + 6, my + 6 }')
  [ -n "${bx:-}" ] || fail "the plan editor shows no base point"
  xsession_point "$ed" "$bx" "$by"
  xdotool mousedown 1
  for step in 1 2 3 4 5 6; do
    xsession_point "$ed" $((bx - 20 * step)) $((by + 10 * step))
    sleep 0.05
  done
  xdotool mouseup 1
  verdict_settled dragged || fail "the verdict did not settle after the drag"
  cmp -s editor/first.png editor/dragged.png && fail "the waypoint dragged with the pointer did not change the preview"
  echo "xcheck: a waypoint dragged in the plan editor changed the flown preview"
  xdotool key ctrl+s
  sleep "$slow"
  [ -s editor/cheminspatial.txt ] || fail "Ctrl+S in the plan editor wrote no cheminspatial.txt"
  cmp -s editor/Table1.txt "$root/sample/Table1.txt" && fail "Ctrl+S in the plan editor did not write the dragged plan"
  xdotool key ctrl+z
  verdict_settled undone || fail "the verdict did not settle after Ctrl+Z"
  cmp -s editor/first.png editor/undone.png || fail "Ctrl+Z did not give back the first preview"
  kill -0 "$editor_pid" 2>/dev/null || fail "the plan editor ended"
  xsession_stop_program "$editor_pid"
  echo "xcheck: Ctrl+S wrote the plan, Ctrl+Z gave back the first preview"
else
  echo "xcheck: plan editor skipped, ImageMagick's import is not installed (bash scripts/setup.sh installs it)"
fi

# 7. The status line, read from the screen: the strip just above the time bar,
# which stays the same while no run flies.
if command -v import >/dev/null && command -v convert >/dev/null; then
  mkdir status
  (cd status && exec "$bin" --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 --oxidiser 3000 \
    --fuel 500 >console.txt 2>stderr.txt) &
  navsim_pid=$!
  xsession_pids+=("$navsim_pid")
  win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear for the status line"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  status_shot() {  # the status line into status-$1.png, beside the program's folder
    import -window "$win" -crop "${WIDTH}x14+0+$((HEIGHT - 35))" +repage "status-$1.png"
  }
  # Waits until the status line differs from status-$1.png; status-$2.png is
  # the new one.
  status_changed() {
    for _ in $(seq $((20 * slow))); do
      sleep 0.25
      status_shot "$2"
      cmp -s "status-$1.png" "status-$2.png" || return 0
    done
    return 1
  }
  # True while no error box is shown.
  no_error_box() {
    [ -z "$(xdotool search --onlyvisible --name '^navsim$' 2>/dev/null || true)" ]
  }
  xsession_point "$win" 20 520
  status_shot ready
  [ "$(convert status-ready.png -format %k info:)" -gt 1 ] ||
    fail "the status line's strip shows no text (has the window's layout changed?)"
  files="$(cd status && ls -l --time-style=+%s.%N --ignore=stderr.txt)"
  xsession_click "$win" 504 177  # plan de vol en txt
  xsession_point "$win" 20 520
  status_changed ready plan || fail "the status line did not change after « plan de vol en txt » without a plan file"
  xsession_click "$win" 144 177  # conversion
  xsession_point "$win" 20 520
  status_changed plan conversion || fail "the status line did not change from « plan de vol en txt » to « conversion »"
  [ ! -s status/console.txt ] || fail "the plan commands wrote to the console: $(head -c 200 status/console.txt)"
  [ "$(cd status && ls -l --time-style=+%s.%N --ignore=stderr.txt)" = "$files" ] || fail "the plan commands changed the folder's files"
  echo "xcheck: « plan de vol en txt » and « conversion » without plan files each changed the status line, with nothing on the console and no file written"

  # A box that is not a number while the focus is on another box. Then, with
  # no click on any box, a number typed must land in the bad box and replace
  # its whole text. Both boxes hold the same text, so that only the box's name
  # tells their status lines apart.
  last=conversion
  for bad in "376 210 altitude" "376 263 north"; do
    set -- $bad
    xsession_type "$win" "$1" "$2" abc
    xsession_click "$win" 376 322  # the east box takes the focus
    xsession_point "$win" 20 520
    xsession_click "$win" 157 122  # start
    box="$(xsession_window navsim)" || fail "no error box for the $3 box that is not a number"
    xsession_click "$box" 20 20
    xdotool key Return
    for _ in $(seq $((50 * slow))); do no_error_box && break; sleep 0.1; done
    no_error_box || fail "Return did not close the error box"
    xsession_point "$win" 20 520
    status_changed "$last" "bad-$3" || fail "the status line did not name the $3 box that is not a number"
    last="bad-$3"
    xdotool type --delay 20 0
    xsession_click "$win" 157 122  # start
    xsession_point "$win" 20 520
    (cd status && wait_growth 5 5) || fail "the run did not fly after a number was typed without a click into the $3 box ($(no_error_box || echo "an error box again"))"
    no_error_box || fail "an error box after a number was typed into the $3 box"
    xdotool key Escape
    (cd status && stays_still 1.5) || fail "the run went on after Échap"
  done
  echo "xcheck: a box that is not a number (altitude, then north) took the focus with its text selected: a number typed without a click replaced it and the run flew; the status line named each box"
  xsession_stop_program "$navsim_pid"
else
  echo "xcheck: status line skipped, ImageMagick is not installed (bash scripts/setup.sh installs it)"
fi

# 8. The speeds: the same flight at ×10 and at ×1, each paused with F4 at
# the same cycle and stopped there with Échap, leaves the same files. A cycle
# takes 0.2 s at ×1, time enough to pause it at a given cycle; at ×10 the pause
# comes a few cycles after the one asked for, so that run is flown first.
speed_files=(console.txt t.csv at.png mot1.txt mot2.txt mot3.txt mot4.txt mot5.txt mot6.txt mot7.txt mot8.txt
  carte.txt trajectoire.txt cheminspatial.txt)
# Flies the sample plan in folder $1 at the speed of key $2, pauses the run
# once it has flown $3 cycles, then stops it and closes the window; the cycles
# flown when it paused in $paused_at.
speed_session() {
  mkdir "$1"
  cp "$root/sample/Table1.txt" "$1/"
  (cd "$1" && exec "$bin" --journal j.nj --telemetry t.csv --snapshot at.png --at 30 --altitude 0 --north 0 \
    --east 0 --speed 0 --heading 0 --vspeed 0 --oxidiser 3000 --fuel 60 >console.txt 2>stderr.txt) &
  navsim_pid=$!
  xsession_pids+=("$navsim_pid")
  win="$(xsession_window "pilotage annexe KLYM1")" || fail "navsim's window did not appear for the run at $2"
  sleep 0.5
  xsession_click "$win" 144 177  # conversion
  xsession_click "$win" 504 177  # plan de vol en txt
  # The pointer stays on "start" (in no zone) from the press to the end: the
  # run reads it there from its first cycle, whatever the speed.
  xsession_point "$win" 157 122
  xdotool key "$2"
  xsession_click "$win" 157 122  # start
  local n deadline=$((SECONDS + ($3 / 5 + 30) * slow))
  while n="$(xsession_lines "$1/console.txt")" && [ "$n" -lt "$3" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the run at $2 flew only $n of $3 cycles in time"
    if [ $(($3 - n)) -gt 5 ]; then sleep 0.1; else sleep 0.005; fi
  done
  xdotool key F4
  (cd "$1" && stays_still 1) || fail "the run at $2 went on after F4 (pause)"
  paused_at="$(xsession_lines "$1/console.txt")"
  xdotool key Escape
  (cd "$1" && stays_still 1) || fail "the paused run at $2 went on after Échap"
  xsession_stop_program "$navsim_pid"
}
speed_session speed10 F8 301
cycles10=$paused_at
speed_session speed1 F5 "$cycles10"
cycles1=$paused_at
if [ "$cycles1" -eq "$cycles10" ]; then
  for f in "${speed_files[@]}"; do
    [ -e "speed10/$f" ] || fail "the run at ×10 left no $f"
    cmp -s "speed10/$f" "speed1/$f" || fail "the runs at ×10 and ×1, stopped at the same cycle, left different $f"
  done
  # The journals differ only where they record the time bar and the clock:
  # the speed, the cycle shown when F4 came, and the run's wall-clock start.
  timeless() { grep -v -E '^(pace|pause|resume|clock)( |$)' "$1"; }
  cmp -s <(timeless speed10/j.nj) <(timeless speed1/j.nj) ||
    fail "the runs at ×10 and ×1, stopped at the same cycle, left journals that differ beyond their speed, pause and clock"
  echo "xcheck: at ×10 and at ×1, paused at cycle $cycles10 and stopped, the sample left the same files byte for byte (${#speed_files[@]} files, $(wc -l <speed1/console.txt) console lines)"
else
  # The pause at ×1 came late (a loaded machine): the files written as the
  # run goes must agree on the cycles both flew.
  common=$((cycles10 < cycles1 ? cycles10 : cycles1))
  cmp -s <(head -n "$common" speed10/console.txt) <(head -n "$common" speed1/console.txt) ||
    fail "the runs at ×10 and ×1 wrote different consoles within their first $common cycles"
  cmp -s <(head -n $((common + 1)) speed10/t.csv) <(head -n $((common + 1)) speed1/t.csv) ||
    fail "the runs at ×10 and ×1 wrote different telemetry within their first $common cycles"
  for f in at.png carte.txt trajectoire.txt cheminspatial.txt; do
    cmp -s "speed10/$f" "speed1/$f" || fail "the runs at ×10 and ×1 left different $f"
  done
  echo "xcheck: at ×10 and at ×1 the sample wrote the same files over the first $common cycles (the pause at ×1 came at cycle $cycles1, not $cycles10: the whole files were not compared)"
fi

if [ -n "$sanitized" ]; then
  xsession_stop
  if compgen -G "$work/sanitizer.*" >/dev/null; then fail "a sanitizer reported a fault (its report follows)"; fi
  echo "xcheck: no sanitizer report"
fi

if [ -n "${XCHECK_SCREENSHOT:-}" ] && command -v import >/dev/null; then
  import -window root "$XCHECK_SCREENSHOT"
  echo "xcheck: screen in $XCHECK_SCREENSHOT"
fi
echo "xcheck: passed"
