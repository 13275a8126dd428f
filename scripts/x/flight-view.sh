#!/usr/bin/env bash
# F3 opens the flight view during a paced run, a window of its own beside the
# main one; the run goes on, and the view draws the flight: its screenshot
# shows the time cursor in its graphs and the vehicle in the plan view, red
# (read with ImageMagick). The view opens beside the main window, and the
# run's keys act from it: F4 pauses and resumes, Échap stops the run. The
# same for the plan editor, opened by F11 during a second run.
#   bash scripts/x/flight-view.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin flight-view "${1:-build}"

x_navsim "${x_on_ground[@]}" --fuel 500
x_start_run
xdotool key F3
view="$(xsession_window "navsim — vue de vol")" || x_fail "F3 did not open the flight view"
[ "$view" != "$win" ] || x_fail "the flight view is not a window of its own"
kill -0 "$navsim_pid" 2>/dev/null || x_fail "navsim ended after F3"
x_growth console.txt 5 5 || x_fail "the run stopped when the flight view opened"
x_part="the flight view's screenshot"
if x_have import convert; then
  red=0
  # The pixels of the cursor's red, in a screenshot taken at the view's next refresh.
  red_drawn() {
    import -window "$view" view.png || return 1
    red="$(convert view.png -fill black +opaque "rgb(200,0,0)" -fill white -opaque "rgb(200,0,0)" \
      -format "%[fx:round(mean*w*h)]" info:)"
    [ "$red" -ge 100 ]
  }
  x_wait 5 red_drawn || x_fail "the flight view's screenshot shows no cursor nor vehicle ($red red pixels)"
  x_say "F3 opened the flight view during the run; its screenshot has $red pixels of the cursor's red"
else
  x_say "F3 opened the flight view during the run"
fi
# The view opened beside the main window, over none of its controls.
x_covers_no_controls "$win" "$view" || x_fail "the flight view covers the main window's controls ($x_overlap)"
x_say "the flight view opened beside the main window ($x_overlap)"
# The view took the keys as it opened: the run's keys act from it.
xdotool key F4
x_still || x_fail "F4 in the flight view did not pause the run"
xdotool key F4
x_growth console.txt 5 5 || x_fail "F4 again in the flight view did not resume the run"
xdotool key Escape
x_still || x_fail "Échap in the flight view did not stop the run"
kill -0 "$navsim_pid" 2>/dev/null || x_fail "navsim ended after Échap"
x_say "F4 paused and resumed the run, and Échap stopped it, from the flight view"

# The same from the plan editor, opened by F11 during a run.
xsession_click "$win" $PX_REST
x_start_run
xdotool key F11
editor="$(xsession_window "navsim — plan de vol")" || x_fail "F11 did not open the plan editor"
x_covers_no_controls "$win" "$editor" || x_fail "the plan editor covers the main window's controls ($x_overlap)"
x_growth console.txt 5 5 || x_fail "the run stopped when the plan editor opened"
xdotool key F4
x_still || x_fail "F4 in the plan editor did not pause the run"
xdotool key F4
x_growth console.txt 5 5 || x_fail "F4 again in the plan editor did not resume the run"
xdotool key Escape
x_still || x_fail "Échap in the plan editor did not stop the run"
x_say "F11 opened the plan editor beside the main window ($x_overlap); F4 and Échap acted from it"
x_end
