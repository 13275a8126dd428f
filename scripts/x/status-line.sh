#!/usr/bin/env bash
# The status line, read from screenshots of its strip (ImageMagick): "plan de
# vol en txt" and "conversion" in a folder without plan files each change it,
# with nothing on the console and no file written; a box that is not a
# number, the focus being on another box: after the error box, closed with
# Return, the status line names that box (another box, another line), and a
# number typed without a click replaces its text (the focus and the selection
# are on it), so "start" flies.
#   bash scripts/x/status-line.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin status-line "${1:-build}" import convert

# The program's folder holds no plan file; the screenshots stay beside it.
mkdir status
x_navsim_in status "${x_on_ground[@]}" --fuel 500
eval "$(xdotool getwindowgeometry --shell "$win")"
# The strip just above the time bar, which stays the same while no run flies,
# into status-$1.png.
status_shot() {
  import -window "$win" -crop "${WIDTH}x14+0+$((HEIGHT - 35))" +repage "status-$1.png"
}
# True once the status line differs from status-$1.png; status-$2.png is the new one.
status_differs() {
  sleep 0.2
  status_shot "$2"
  ! cmp -s "status-$1.png" "status-$2.png"
}
status_changed() {
  x_wait 5 status_differs "$1" "$2"
}
xsession_point "$win" $PX_REST
status_shot ready
[ "$(convert status-ready.png -format %k info:)" -gt 1 ] ||
  x_fail "the status line's strip shows no text (has the window's layout changed?)"
files="$(cd status && ls -l --time-style=+%s.%N --ignore=stderr.txt)"
xsession_click "$win" $PX_PLAN
xsession_point "$win" $PX_REST
status_changed ready plan || x_fail "the status line did not change after « plan de vol en txt » without a plan file"
xsession_click "$win" $PX_CONVERSION
xsession_point "$win" $PX_REST
status_changed plan conversion || x_fail "the status line did not change from « plan de vol en txt » to « conversion »"
[ ! -s status/console.txt ] || x_fail "the plan commands wrote to the console: $(head -c 200 status/console.txt)"
[ "$(cd status && ls -l --time-style=+%s.%N --ignore=stderr.txt)" = "$files" ] ||
  x_fail "the plan commands changed the folder's files"
x_say "« plan de vol en txt » and « conversion » without plan files each changed the status line, with nothing on the console and no file written"

# A box that is not a number while the focus is on another box. Then, with no
# click on any box, a number typed must land in the bad box and replace its
# whole text. Both boxes hold the same text, so that only the box's name
# tells their status lines apart.
last=conversion
for bad in altitude north; do
  case "$bad" in
    altitude) read -r bad_x bad_y <<<"$PX_ALTITUDE" ;;
    north) read -r bad_x bad_y <<<"$PX_NORTH" ;;
  esac
  xsession_type "$win" "$bad_x" "$bad_y" abc
  xsession_click "$win" $PX_EAST # the east box takes the focus
  xsession_point "$win" $PX_REST
  xsession_click "$win" $PX_START
  box="$(x_error_box)" || x_fail "no error box for the $bad box that is not a number"
  x_close_error_box "$box"
  xsession_point "$win" $PX_REST
  status_changed "$last" "bad-$bad" || x_fail "the status line did not name the $bad box that is not a number"
  last="bad-$bad"
  xdotool type --delay 20 0
  xsession_click "$win" $PX_START
  xsession_point "$win" $PX_REST
  x_growth status/console.txt 5 5 ||
    x_fail "the run did not fly after a number was typed without a click into the $bad box ($(x_no_error_box || echo "an error box again"))"
  x_no_error_box || x_fail "an error box after a number was typed into the $bad box"
  xdotool key Escape
  x_still status/console.txt || x_fail "the run went on after Échap"
done
x_say "a box that is not a number (altitude, then north) took the focus with its text selected: a number typed without a click replaced it and the run flew; the status line named each box"
x_end
