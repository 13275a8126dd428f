#!/usr/bin/env bash
# The plan editor: --edit-plan with the sample's boxes as options opens it on
# the folder's Table1.txt; the first waypoint, dragged with the real pointer,
# changes the flown preview's verdict; Ctrl+S writes the plan; Ctrl+Z gives
# back the first verdict (the pixels read with ImageMagick).
#   bash scripts/x/plan-editor.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin plan-editor "${1:-build}" import convert

mkdir editor
cp "$root/sample/Table1.txt" editor/
(cd editor && exec "$bin" --edit-plan "${x_on_ground[@]}" --fuel 60 >console.txt 2>stderr.txt) &
editor_pid=$!
xsession_pids+=("$editor_pid")
ed="$(xsession_window "navsim — plan de vol \\(Table1\\.txt\\)")" || x_fail "--edit-plan did not open the plan editor"
eval "$(xdotool getwindowgeometry --shell "$ed")"
# The verdict: the lower part of the right-hand column, under the profile.
verdict_shot() {
  import -window "$ed" -crop "$((WIDTH / 2 - 50))x$((HEIGHT / 5))+$((WIDTH / 2 + 40))+$((HEIGHT * 7 / 10))" \
    +repage "editor/$1.png"
}
# True once the verdict has stood still for half a second (the preview flown).
verdict_last=""
verdict_still() {
  local now
  verdict_shot "$1"
  now="$(md5sum <"editor/$1.png")"
  [ "$now" = "$verdict_last" ] && return 0
  verdict_last="$now"
  sleep 0.4
  return 1
}
verdict_settled() {
  verdict_last=""
  x_wait 20 verdict_still "$1"
}
verdict_settled first || x_fail "the plan editor's verdict did not settle"
# The base point is the only green of the window: a 12-pixel square whose
# centre holds the first waypoint.
import -window "$ed" editor/window.png
read -r bx by < <(convert editor/window.png txt:- |
  awk -F'[,:]' 'tolower($0) ~ /#00823c/ { x = $1 + 0; y = $2 + 0; if (n++ == 0 || x < mx) mx = x; if (n == 1 || y < my) my = y }
                END { if (n) print mx + 6, my + 6 }')
[ -n "${bx:-}" ] || x_fail "the plan editor shows no base point"
xsession_point "$ed" "$bx" "$by"
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xsession_point "$ed" $((bx - 20 * step)) $((by + 10 * step))
  sleep 0.05 # the pace of a hand's drag
done
xdotool mouseup 1
verdict_settled dragged || x_fail "the verdict did not settle after the drag"
cmp -s editor/first.png editor/dragged.png && x_fail "the waypoint dragged with the pointer did not change the preview"
x_say "a waypoint dragged in the plan editor changed the flown preview"
xdotool key ctrl+s
plan_written() {
  [ -s editor/cheminspatial.txt ] && ! cmp -s editor/Table1.txt "$root/sample/Table1.txt"
}
x_wait 5 plan_written || {
  [ -s editor/cheminspatial.txt ] || x_fail "Ctrl+S in the plan editor wrote no cheminspatial.txt"
  x_fail "Ctrl+S in the plan editor did not write the dragged plan"
}
xdotool key ctrl+z
verdict_settled undone || x_fail "the verdict did not settle after Ctrl+Z"
cmp -s editor/first.png editor/undone.png || x_fail "Ctrl+Z did not give back the first preview"
kill -0 "$editor_pid" 2>/dev/null || x_fail "the plan editor ended"
x_say "Ctrl+S wrote the plan, Ctrl+Z gave back the first preview"
x_end
