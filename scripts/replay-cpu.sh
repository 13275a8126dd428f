#!/usr/bin/env bash
# The CPU share of navsim's replay window playing at ×1000, on a virtual X
# server: the window's side of the replay benchmark (bench_replay flies and
# draws the same session without a window). bench_replay writes its
# three-hour session's journal, `navsim --replay` opens it, the keys + + +
# and space play it at ×1000, and the share is taken over SECONDS (default 8)
# of playing. Prints "replay_x1000_cpu_percent=P", then a line against the
# goal (at most one core) with the machine's load.
# Usage: bash scripts/replay-cpu.sh [BUILD_DIR] [SECONDS]
# Skips (status 0, with a message) where Xvfb or xdotool is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${2:-8}"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
xsession_begin replay-cpu "${1:-build}" navsim bench_replay -- Xvfb xdotool
bin="$build/bin/navsim"
export XSESSION_WINDOW_WAIT="${XSESSION_WINDOW_WAIT:-60}"  # the window lays the session out first

# The journal as this release's navsim writes it ("navsim 1.0.0 (…)" gives
# "navsim-1.0.0": another build of the release replays).
release="$("$bin" --version | awk '{print $2; exit}')"
"$build/bin/bench_replay" --write-journal session.navjournal "navsim-$release"

xsession_start
xsession_start_program "$bin" --replay session.navjournal >console.txt 2>stderr.txt
pid="$xsession_last"
win="$(xsession_window "pilotage annexe KLYM1 — relecture de session.navjournal")" || { echo "replay-cpu: the replay window did not open" >&2; cat stderr.txt >&2; exit 1; }
sleep 1
xsession_click "$win" $PX_REST  # on the panel: the window takes the keys
xdotool key plus plus plus space 2>/dev/null
sleep 0.5

read -r share over < <(xsession_cpu_share "$pid" "$seconds")
echo "replay_x1000_cpu_percent=$share over $over s"
echo "replay window playing at x1000: $(xsession_against_goal "$share" 100)"
# Playing 5000 cycles a second takes far more than a still window: a share
# this small says the keys did not reach the window.
awk -v p="$share" 'BEGIN { exit !(p < 2) }' && { echo "replay-cpu: the replay did not play (the keys did not reach the window?)" >&2; exit 1; }
[ ! -s stderr.txt ] || { echo "replay-cpu: navsim wrote on standard error:" >&2; cat stderr.txt >&2; exit 1; }
