#!/usr/bin/env bash
# The time keys, pressed as a user does (to the window under the pointer): F4
# pauses a run and resumes it, F10 flies it as fast as the machine goes, Échap
# stops it, and a new start then flies.
#   bash scripts/x/time-keys.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin time-keys "${1:-build}"

x_navsim "${x_on_ground[@]}" --fuel 500
x_start_run
xdotool key F4
x_still || x_fail "the run went on after F4 (pause)"
xdotool key F4
x_growth console.txt 5 5 || x_fail "the run did not resume after F4 again"
x_say "F4 paused the run and F4 again resumed it"
xdotool key F10
# At ×1 ten seconds are 50 cycles.
x_growth console.txt 1000 10 || x_fail "F10 (as fast as it goes) did not speed the run up"
x_say "F10 flew the run faster than real time"
xdotool key Escape
x_still || x_fail "the run went on after Échap (stop)"
xdotool key F5
x_start_run
xdotool key Escape
x_still || x_fail "the second run went on after Échap"
x_say "Échap stopped the run, and a new start flew"
x_end
