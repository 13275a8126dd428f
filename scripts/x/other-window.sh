#!/usr/bin/env bash
# With another program's window over the stop square and the pointer on it,
# the run goes on; once that window is gone, the same pointer position is over
# navsim again and stops the run.
#   bash scripts/x/other-window.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin other-window "${1:-build}" xmessage

x_navsim "${x_on_ground[@]}" --fuel 500
x_start_run
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r stop_x stop_y <<<"$PX_STOP"
# A window of 200 x 90 around the stop square.
xsession_start_program xmessage -geometry "200x90+$((X + stop_x - 90))+$((Y + stop_y - 40))" "un autre programme" 2>/dev/null
other_pid=$xsession_last
other="$(xsession_window xmessage)" || x_fail "the other program's window did not appear"
xdotool mousemove "$((X + stop_x))" "$((Y + stop_y))"
# The top-level window under the pointer is the other program's, not navsim's.
under_other() {
  local WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$WINDOW" != "$win" ]
}
x_wait 5 under_other || x_fail "the pointer is over navsim's window, not over the other program's ($other)"
x_growth console.txt 10 5 || x_fail "the run stopped while the pointer was over another program's window"
x_say "over another program's window on the stop square, the run went on"

kill "$other_pid"
wait "$other_pid" 2>/dev/null || true
x_still || x_fail "the run went on once the pointer was back over navsim's stop square"
x_say "with the other window gone, the stop square stopped the run"
x_end
