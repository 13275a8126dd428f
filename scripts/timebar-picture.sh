#!/usr/bin/env bash
# Makes docs/timebar.png, the documentation's picture of navsim's status line and
# time bar: the sample flight started from the command line's initial
# conditions on a virtual X server, sped up to ×10 with F8, then paused with F4.
# Usage: bash scripts/timebar-picture.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
picture_samples="Table1.txt"
xsession_picture timebar-picture "${1:-build}" navsim -- Xvfb xdotool import convert
bin="$build/bin/navsim"
export XDG_CONFIG_HOME="$work/config"
# The decimal comma of a French desktop, where the system has that locale.
lang=C.UTF-8
locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$' && lang=fr_FR.UTF-8

xsession_start
LC_ALL=$lang xsession_start_program "$bin" --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
  --oxidiser 3000 --fuel 60 >console.txt 2>stderr.txt
win="$(xsession_window "pilotage annexe KLYM1")"
sleep 0.5
xsession_click "$win" $PX_CONVERSION
xsession_click "$win" $PX_PLAN
xsession_click "$win" $PX_START
xsession_point "$win" $PX_REST
sleep 1.5
xdotool key F8                  # ×10
sleep 3
xdotool key F4                  # pause
sleep 0.5
import -window "$win" shot.png

# The bottom of the window, status line and time bar, left part.
mkdir -p "$root/docs"
convert shot.png -gravity SouthWest -crop 760x43+0+0 +repage "$root/docs/timebar.png"
echo "timebar-picture: $root/docs/timebar.png"
