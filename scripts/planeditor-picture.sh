#!/usr/bin/env bash
# Makes docs/plan-editor.png, the documentation's picture of the plan editor: the
# sample plan opened with --edit-plan on a virtual X server, its first
# waypoint dragged west of the base with the pointer, once the flown preview
# of the edited plan is drawn.
# Usage: bash scripts/planeditor-picture.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
picture_samples="Table1.txt"
xsession_picture planeditor-picture "${1:-build}" navsim -- Xvfb xdotool import convert
bin="$build/bin/navsim"

xsession_start
xsession_start_program "$bin" --edit-plan >console.txt 2>stderr.txt
win="$(xsession_window "navsim — plan de vol \(Table1\.txt\)")"
sleep 2
# The base point is the only green of the window; the first waypoint is at
# its centre.
import -window "$win" window.png
read -r bx by < <(convert window.png txt:- |
  awk -F'[,:]' 'tolower($0) ~ /#00823c/ { x = $1 + 0; y = $2 + 0; if (n++ == 0 || x < mx) mx = x; if (n == 1 || y < my) my = y }
                END { if (n) print mx + 6, my + 6 }')
[ -n "${bx:-}" ] || { echo "planeditor-picture: no base point in the window" >&2; exit 1; }
xdotool mousemove --window "$win" "$bx" "$by" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$win" $((bx - 15 * step)) $((by + 4 * step))
  sleep 0.05
done
xdotool mouseup 1
# The pointer off the window (no tooltip in the picture), and time for the preview.
xdotool mousemove 1900 1060
sleep 2
mkdir -p "$root/docs"
import -window "$win" "$root/docs/plan-editor.png"
echo "planeditor-picture: $root/docs/plan-editor.png"
