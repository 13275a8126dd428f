#!/usr/bin/env bash
# Installs what one use of the project needs, and only what is missing, in
# one apt-get call.
#   bash scripts/setup.sh run    # configure, build and run the programs (make run)
#   bash scripts/setup.sh test   # the same, and what the tests and the X check use (make test)
#   bash scripts/setup.sh fuzz   # the same as run, and clang with libFuzzer (make fuzz)
set -euo pipefail

what="${1:-test}"

# Building and running the programs: the compiler and CMake; Qt 6 (Widgets,
# Gui, Concurrent and Test come with qt6-base-dev; Qt Charts' CMake files ask
# for the OpenGL module, whose CMake files are in libqt6opengl6-dev; Qt SVG
# for the plot); toml++ reads the campaign file; libxml2 writes the plan
# editor's GPX route; fonts-wine, a free Tahoma-compatible font, the one the
# windows' captions are laid out for; qt6-translations-l10n, the toolkit's own
# words (the file dialogs') in French.
run=(cmake make g++ qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libtomlplusplus-dev libxml2-dev
  fonts-wine qt6-translations-l10n)
# The tests, benchmarks and the X check, beyond the above:
#   GoogleTest and GoogleMock, Google Benchmark;
#   locales: generates fr_FR.UTF-8, the decimal comma of the edit-box tests;
#   gpsbabel and xmllint (libxml2-utils) read the track files and the SVG back;
#   GNU parallel (the local and ssh campaign engines; the ssh test stands a
#   script in for ssh) with rsync, which it ships the files with; Slurm with
#   munge, the job-array engine, on a cluster of one machine (scripts/slurm-local.sh);
#   Xvfb, xdotool and xmessage (x11-utils) for the X check and the window scripts;
#   ImageMagick (import, convert): the X check reads pixels from screenshots.
test=(libgtest-dev libgmock-dev libbenchmark-dev locales gpsbabel libxml2-utils parallel rsync slurm-wlm munge
  xvfb xdotool x11-utils imagemagick)
# The fuzz targets are built by clang with libFuzzer (its runtime is in libclang-rt-dev).
fuzz=(clang libclang-rt-dev)

case "$what" in
  run) pkgs=("${run[@]}") ;;
  test) pkgs=("${run[@]}" "${test[@]}") ;;
  fuzz) pkgs=("${run[@]}" "${fuzz[@]}") ;;
  *) echo "usage: bash scripts/setup.sh run|test|fuzz" >&2; exit 2 ;;
esac

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=()
for pkg in "${pkgs[@]}"; do
  have_pkg "$pkg" || need+=("$pkg")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# A locale with a decimal comma, for the edit-box conversion tests.
if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  echo "setup: generating the fr_FR.UTF-8 locale"
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *fr_FR.UTF-8 UTF-8/fr_FR.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null 2>&1 || $SUDO localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || true
fi
