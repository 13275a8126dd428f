#!/usr/bin/env bash
# Makes docs/flight.png, the documentation's picture of --plot: the sample flight as
# `make run` flies it without a display (convert, load and fly the plan until
# curseur.txt stops it after the landing), in a scratch folder.
# Usage: bash scripts/plot-picture.sh [BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/bin/navsim"
[ -x "$bin" ] || { echo "plot-picture: no $bin: build first (make build)" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$root"/sample/{Table1.txt,cheminspatial.txt,curseur.txt,monde4.bmp} "$scratch"/
cd "$scratch"
"$bin" --batch --fast --altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 \
  --oxidiser 3000 --fuel 60 --cursor curseur.txt --press conversion --press plan --press start \
  --plot flight.png >/dev/null
cp flight.png "$root/docs/flight.png"
echo "plot-picture: $root/docs/flight.png"
