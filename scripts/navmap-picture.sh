#!/usr/bin/env bash
# Makes docs/navmap-fit.png, the documentation's picture of navmap at "ajuster": on a
# 1280 x 720 virtual X server (no window manager), navsim and then navmap are
# started in a folder holding the sample plan and world map; navmap opens
# where it covers least of navsim's window, its picture scaled down. "init" is
# pressed and "suivi auto" checked before any carte.txt exists, so the status
# line waits for it. The picture is the whole screen.
# Usage: bash scripts/navmap-picture.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
picture_samples="cheminspatial.txt monde4.bmp"
xsession_picture navmap-picture "${1:-build}" navsim navmap -- Xvfb xdotool import
export XDG_CONFIG_HOME="$work/config"  # the boxes of a start are kept there, not in the user's folder

XSESSION_SCREEN=1280x720x24 xsession_start
LC_ALL=C.UTF-8 xsession_start_program "$build/bin/navsim" >console.txt 2>stderr.txt
xsession_window "pilotage annexe KLYM1" >/dev/null
LC_ALL=C.UTF-8 xsession_start_program "$build/bin/navmap" 2>>stderr.txt
win="$(xsession_window "Carte1")"
sleep 0.5

# The row of controls at the top of navmap's window (client pixels): "init",
# then "suivi auto" after "View later".
xsession_click "$win" $PX_MAP_INIT
sleep 0.3
xsession_click "$win" $PX_MAP_FOLLOW
sleep 3.5                      # one tick of the following: it waits for carte.txt
xsession_point "$win" $PX_MAP_ASIDE    # the pointer off the windows' controls
sleep 0.3

mkdir -p "$root/docs"
import -window root "$root/docs/navmap-fit.png"
echo "navmap-picture: $root/docs/navmap-fit.png"
