#!/usr/bin/env bash
# Makes docs/replay-bar.png, the documentation's picture of the replay bar: the sample
# flight recorded in batch mode with --journal, then opened with --replay on a
# virtual X server and moved to session time 412 s by typing it.
# Usage: bash scripts/replay-picture.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
picture_samples="Table1.txt curseur.txt"
xsession_picture replay-picture "${1:-build}" navsim -- Xvfb xdotool import
bin="$build/bin/navsim"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$bin" --batch --fast --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 --oxidiser 3000 \
  --fuel 60 --cursor curseur.txt --press conversion --press plan --press start --journal sample.navjournal >/dev/null

xsession_start
xsession_start_program "$bin" --replay sample.navjournal >console.txt 2>stderr.txt
win="$(xsession_window "pilotage annexe KLYM1 — relecture de sample.navjournal")"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
# The time field sits at the right of the bar, near the bottom of the window.
xdotool mousemove --window "$win" $((WIDTH - 190)) $((HEIGHT - 38)) click 1
xdotool type --delay 20 "412"
xdotool key Return
sleep 0.5
import -window "$win" shot.png
mkdir -p "$root/docs"
# The bottom of the window: the replay bar and the status line.
import -window root -crop "${WIDTH}x60+${X}+$((Y + HEIGHT - 60))" "$root/docs/replay-bar.png"
cp shot.png "$root/docs/replay-window.png"
echo "replay-picture: $root/docs/replay-bar.png, $root/docs/replay-window.png"
