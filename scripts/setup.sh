#!/usr/bin/env bash
# Installs what building, testing and running need, and only what is missing.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Campaigns: toml++ reads the campaign file; GNU parallel flies the cases on
# this machine or over ssh; Slurm (with munge) runs them as a job array.
# The plan editor: libxml2 writes the GPX route.
# Flight data: Qt Charts (and the OpenGL module its CMake files ask for) and
# Qt SVG for the plot; gpsbabel and xmllint read the track files back in the tests.
# fonts-wine: a free Tahoma-compatible font, the one the windows' captions are laid out for.
# imagemagick: the virtual-X check reads the plan editor's pixels and the status line, and the scripts make the pictures.
for pkg in cmake make g++ clang libclang-rt-dev qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev locales xvfb xauth \
           xdotool x11-utils qt6-charts-dev qt6-svg-dev libqt6opengl6-dev gpsbabel libxml2-utils fonts-wine \
           libtomlplusplus-dev libxml2-dev parallel rsync slurm-wlm munge openssh-client imagemagick; do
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
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  echo "setup: generating the fr_FR.UTF-8 locale"
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *fr_FR.UTF-8 UTF-8/fr_FR.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null 2>&1 || $SUDO localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || true
fi
