#!/usr/bin/env bash
# Starts navsim or navmap in run/, the working folder the two programs share.
#   bash scripts/run.sh navsim|navmap
# run/ is prepared on first use with the sample flight plan and world map.
# Without a display the program runs its sample in batch mode instead and
# leaves the files and a picture in run/.
set -euo pipefail

prog="${1:-}"
case "$prog" in
  navsim|navmap) ;;
  *) echo "usage: bash scripts/run.sh navsim|navmap" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/bin/$prog"
if [ ! -x "$bin" ]; then
  echo "run: $bin is missing; build first (make build)" >&2
  exit 1
fi

run="$root/run"
mkdir -p "$run"
# Sample files are copied once: what the user has changed in run/ stays.
for f in Table1.txt cheminspatial.txt curseur.txt monde4.bmp; do
  if [ -f "$root/sample/$f" ] && [ ! -e "$run/$f" ]; then
    cp "$root/sample/$f" "$run/$f"
  fi
done
cd "$run"

# Flight data: navsim writes the per-cycle table, the track files and the plot
# after each run; navmap draws the whole track of the table after "init".
if [ "$prog" = navsim ]; then
  data=(--telemetry telemetry.csv --track track.kml --track track.gpx --plot flight.png)
elif [ -f telemetry.csv ]; then
  data=(--telemetry telemetry.csv)
else
  data=()
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "${data[@]}"
fi

echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running the sample in batch mode instead"
status=0
if [ "$prog" = navsim ]; then
  echo "run: converting and loading the flight plan, then flying it (fast simulated time) until curseur.txt stops it after the landing"
  "$bin" --batch --fast --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
    --oxidiser 3000 --fuel 60 --cursor curseur.txt --press conversion --press plan --press start \
    --snapshot navsim.png "${data[@]}" >console.txt || status=$?
  echo "run: console trace and final readouts: $run/console.txt"
  echo "run: instrument panel at the end:       $run/navsim.png"
  echo "run: files written by the run:          $run/mot1.txt .. mot8.txt, carte.txt, trajectoire.txt, cheminspatial.txt"
  echo "run: flight data:                       $run/telemetry.csv, track.kml, track.gpx, flight.png"
else
  if [ ! -f carte.txt ]; then
    echo "run: no carte.txt yet: 'View later' needs a position written by navsim (run 'make run' first)"
  fi
  "$bin" --batch --press init --press view --snapshot navmap.png "${data[@]}" || status=$?
  echo "run: map with the route and the track:  $run/navmap.png"
fi
if [ "$status" -ne 0 ]; then
  echo "run: $prog ended with status $status" >&2
fi
exit "$status"
