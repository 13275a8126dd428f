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
build="${1:-build}"
seconds="${2:-8}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/bin/navsim"
for p in "$bin" "$build/bin/bench_replay"; do
  [ -x "$p" ] || { echo "replay-cpu: $p is missing; build first" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "replay-cpu: skipped, $tool is not installed"
    exit 0
  fi
done

# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"
work="$(mktemp -d)"
trap 'xsession_stop; rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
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
xsession_click "$win" 20 520  # on the panel: the window takes the keys
xdotool key plus plus plus space 2>/dev/null
sleep 0.5

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
c0="$(ticks)"
t0="$(date +%s.%N)"
sleep "$seconds"
c1="$(ticks)"
t1="$(date +%s.%N)"
share="$(awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", 100 * c / hz / (t1 - t0) }')"
awk -v p="$share" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "replay_x1000_cpu_percent=%s over %.1f s\n", p, t1 - t0 }'
awk -v p="$share" -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cores="$(nproc)" \
  'BEGIN { printf "replay window playing at x1000: %.2f %% of a core (goal: at most 100 %%, %s; load %s on %s cores)\n", p, p <= 100 ? "met" : "NOT met", load, cores }'
# Playing 5000 cycles a second takes far more than a still window: a share
# this small says the keys did not reach the window.
awk -v p="$share" 'BEGIN { exit !(p < 2) }' && { echo "replay-cpu: the replay did not play (the keys did not reach the window?)" >&2; exit 1; }
[ ! -s stderr.txt ] || { echo "replay-cpu: navsim wrote on standard error:" >&2; cat stderr.txt >&2; exit 1; }
