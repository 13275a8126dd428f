#!/usr/bin/env bash
# F3 opens the flight view during a paced run, a window of its own beside the
# main one; the run goes on, and the view draws the flight: its screenshot
# shows the time cursor in its graphs and the vehicle in the plan view, red
# (read with ImageMagick). Échap, the view open, stops the run.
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
# The view took the keys as it opened: give them back to the main window.
xsession_point "$win" $PX_REST
xdotool windowfocus "$win"
xdotool key Escape
x_still || x_fail "the run went on after Échap with the flight view open"
x_say "Échap stopped the run with the flight view open"
x_end
