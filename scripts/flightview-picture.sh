#!/usr/bin/env bash
# Makes docs/flight-view.png, the documentation's picture of the flight view: the
# sample flight started from the command line's initial conditions on a
# virtual X server with the view opened by --flight-view, sped up to ×100
# with F9, the reference taken on the way, then paused with F4 in the climb
# to the second waypoint.
# Usage: bash scripts/flightview-picture.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
picture_samples="Table1.txt"
xsession_picture flightview-picture "${1:-build}" navsim -- Xvfb xdotool import
bin="$build/bin/navsim"

xsession_start
xsession_start_program "$bin" --flight-view --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
  --oxidiser 3000 --fuel 60 >console.txt 2>stderr.txt
win="$(xsession_window "pilotage annexe KLYM1")"
view="$(xsession_window "navsim — vue de vol")"
# The main window's left, the view beside it.
xdotool windowmove "$win" 0 0
xdotool windowmove "$view" 600 60
sleep 0.5
xsession_click "$win" $PX_CONVERSION
xsession_click "$win" $PX_PLAN
xsession_click "$win" $PX_START
xsession_point "$win" $PX_REST   # on the panel, in no zone
xdotool windowfocus "$win"      # the keys to the main window, not to the view
sleep 1.5
xdotool key F9                  # ×100
sleep 0.3
xsession_point "$win" $PX_REFERENCE
sleep 0.3
xsession_point "$win" $PX_REST
sleep "${FLIGHTVIEW_PICTURE_SECONDS:-4}"
xdotool windowfocus "$win"
xdotool key F4                  # pause
sleep 1                         # the view's next refresh
import -window "$view" shot.png
[ -s shot.png ] || { echo "flightview-picture: no picture taken" >&2; exit 1; }
mkdir -p "$root/docs"
cp shot.png "$root/docs/flight-view.png"
echo "flightview-picture: $root/docs/flight-view.png"
