#!/usr/bin/env bash
# During a flight started from boxes typed in, the pointer on the stop square
# stops the run.
#   bash scripts/x/stop-square.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin stop-square "${1:-build}"

x_navsim
x_type_boxes 0 0 0 0 0 0 3000 500
x_start_run
xsession_point "$win" $PX_STOP
x_still || x_fail "the run went on with the pointer on navsim's stop square"
x_say "the pointer on the stop square stopped the run"
x_end
