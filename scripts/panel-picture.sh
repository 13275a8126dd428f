#!/usr/bin/env bash
# Makes docs/panel-zones.png, the documentation's picture of navsim's panel with its
# cursor zones labelled: a real snapshot of the window on a virtual X server
# (the sample flight started, stopped with the stop square, then a moment of
# the manual copy, which paints its control squares), with each zone of
# navsim/core/zones.h outlined and numbered in the order of that table.
# From the same snapshot, docs/navsim-captions.png: the controls' part of the
# window as it is, to see every caption whole in the window font.
# Usage: bash scripts/panel-picture.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
picture_samples="Table1.txt"
xsession_picture panel-picture "${1:-build}" navsim -- Xvfb xdotool import convert
bin="$build/bin/navsim"
export XDG_CONFIG_HOME="$work/config"  # the boxes of a start are kept there, not in the user's folder

xsession_start
LC_ALL=C.UTF-8 xsession_start_program "$bin" >console.txt 2>stderr.txt
win="$(xsession_window "pilotage annexe KLYM1")"
sleep 0.5
xsession_type_boxes "$win" 0 0 0 0 0 0 3000 60
xsession_click "$win" $PX_CONVERSION
xsession_click "$win" $PX_PLAN
xsession_click "$win" $PX_START
xsession_point "$win" $PX_REST
sleep 15
xsession_point "$win" $PX_STOP
sleep 1.5
xsession_click "$win" $PX_MANUAL
xsession_point "$win" $PX_REST
sleep 1
xsession_point "$win" $PX_STOP
sleep 1
xsession_point "$win" $PX_REST_LOW
sleep 0.5
import -window "$win" shot.png

# The zones, in table order: id x1 y1 x2 y2.
sed -n 's/^ *{"\([^"]\+\)", \([0-9]\+\), \([0-9]\+\), \([0-9]\+\), \([0-9]\+\), k.*/\1 \2 \3 \4 \5/p' \
  "$root/navsim/core/zones.h" >zones.txt
[ -s zones.txt ] || { echo "panel-picture: no zones read from zones.h" >&2; exit 1; }

# A font file ImageMagick can use whatever its configuration.
font="$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)"
draw=()
[ -n "$font" ] && draw+=(-font "$font")
n=0
while read -r id x1 y1 x2 y2; do
  n=$((n + 1))
  draw+=(-stroke magenta -strokewidth 3 -fill none -draw "rectangle $((x1 - 2)),$((y1 - 2)) $((x2 + 2)),$((y2 + 2))")
  # The number above the zone; in the bottom row, whose squares touch, beside
  # the outer two and above the narrow one between them.
  tx=$x1
  ty=$((y1 - 6))
  if [ "$y1" -ge 800 ] && [ $((x2 - x1)) -ge 25 ]; then
    ty=$((y2 - 6))
    if [ "$x2" -le 790 ]; then tx=$((x1 - 28)); else tx=$((x2 + 6)); fi
  fi
  draw+=(-stroke white -strokewidth 4 -fill magenta -pointsize 18 -annotate "+$tx+$ty" "$n")
  draw+=(-stroke none -fill magenta -pointsize 18 -annotate "+$tx+$ty" "$n")
done <zones.txt
mkdir -p "$root/docs"
convert shot.png "${draw[@]}" "$root/docs/panel-zones.png"
echo "panel-picture: $root/docs/panel-zones.png ($n zones)"
# The captions: labels, buttons, edit boxes and readouts, top left of the panel.
convert shot.png -crop 740x470+0+0 +repage "$root/docs/navsim-captions.png"
echo "panel-picture: $root/docs/navsim-captions.png"
