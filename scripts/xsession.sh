# shellcheck shell=bash
# Helpers for scripts that drive navsim on a virtual X server (sourced, not run).
# They start Xvfb on a free display, start programs on it, move the real
# pointer with xdotool, wait for windows, files and lines of the console trace
# navsim writes, each with a deadline. The windows' pixels are in scripts/xpixels.sh.

# shellcheck source=scripts/xpixels.sh
source "$(dirname "${BASH_SOURCE[0]}")/xpixels.sh"

# Starts Xvfb (1920 x 1080 unless XSESSION_SCREEN says otherwise) and exports
# DISPLAY; xsession_stop ends it and every program started by xsession_start_program.
xsession_pids=()

xsession_start() {
  local screen="${XSESSION_SCREEN:-1920x1080x24}"
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  # -noreset: the server would reset when its last client leaves, and a
  # program connecting meanwhile would find no display.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xsession_pids+=("$!")
  local display
  read -r -t 10 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "${display:-}" ]; then
    echo "xsession: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$display"
  unset WAYLAND_DISPLAY
}

# Starts a program in the background on the display; its pid in $xsession_last.
xsession_start_program() {
  "$@" &
  xsession_last=$!
  xsession_pids+=("$xsession_last")
}

# Ends one program started by xsession_start_program, by its pid.
xsession_stop_program() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

xsession_stop() {
  local i
  for ((i = ${#xsession_pids[@]} - 1; i >= 0; i--)); do
    kill "${xsession_pids[$i]}" 2>/dev/null || true
  done
  for pid in "${xsession_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  xsession_pids=()
}

# Milliseconds of the wall clock.
xsession_now_ms() {
  local t="${EPOCHREALTIME/[.,]/}"
  echo $((t / 1000))
}

# True once the command $2... succeeds, tried every tenth of a second; false
# when it has not within $1 seconds (fractions allowed).
xsession_wait() {
  local deadline
  deadline=$(($(xsession_now_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
  shift
  until "$@"; do
    [ "$(xsession_now_ms)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The id of the first visible window named $1 (a regular expression of the
# whole name), waiting up to 15 s for it (XSESSION_WINDOW_WAIT seconds when
# set), and then until its place and size stand still (Qt may still move or
# resize a window it has just shown).
xsession_window() {
  xsession_window_id=""
  xsession_window_geometry=""
  xsession_wait "${XSESSION_WINDOW_WAIT:-15}" xsession_window_found "$1" || {
    echo "xsession: no window '$1'" >&2
    return 1
  }
  xsession_wait "${XSESSION_WINDOW_WAIT:-15}" xsession_window_settled || true
  echo "$xsession_window_id"
}
xsession_window_found() {
  xsession_window_id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
  [ -n "$xsession_window_id" ]
}
xsession_window_settled() {
  local last="$xsession_window_geometry"
  xsession_window_geometry="$(xdotool getwindowgeometry "$xsession_window_id" 2>/dev/null || true)"
  [ -n "$xsession_window_geometry" ] && [ "$xsession_window_geometry" = "$last" ]
}

# True once file $1 exists and is not empty, within $2 seconds.
xsession_wait_file() {
  xsession_wait "$2" test -s "$1"
}

# Moves the pointer to client pixel ($2, $3) of window $1 (no window manager:
# the window's client area starts at its position).
xsession_point() {
  xdotool mousemove --window "$1" "$2" "$3"
}

xsession_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Replaces the text of the edit box at client pixel ($2, $3) of window $1.
xsession_type() {
  xsession_click "$1" "$2" "$3"
  xdotool key --window "$1" ctrl+a
  xdotool type --window "$1" --delay 20 "$4"
}

# Types the values $2..$9 into navsim's eight edit boxes of window $1, in
# their order (altitude, north, east, speed, heading, vertical speed,
# oxidiser, fuel).
xsession_type_boxes() {
  local win="$1" i=0 value
  shift
  for value in "$@"; do
    # shellcheck disable=SC2086
    xsession_type "$win" ${PX_BOXES[$i]} "$value"
    i=$((i + 1))
  done
}

# Number of lines in a file (0 when it does not exist yet).
xsession_lines() {
  if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi
}

# True when the CI variable says the script runs under continuous
# integration, where a missing tool is a failure rather than a skip.
xsession_under_ci() {
  [ "${CI:-}" = true ]
}

# The common start of a script on the virtual X server: xsession_begin NAME
# BUILD_DIR PROGRAM... -- TOOL... checks that the programs are built (sets
# $build to the build folder; status 1 when one is missing) and that the
# tools are installed (without one, a check or a benchmark says "NAME:
# skipped" and why, and ends with status 0; under CI=true it fails), then
# works in a temporary folder ($work,
# removed at the end with the X server and the programs), where the boxes of
# a start, the window's journals and Qt's runtime folder stay too. Needs $root.
xsession_begin() {
  local name="$1"
  build="${2:-build}"
  shift 2
  case "$build" in /*) ;; *) build="$root/$build" ;; esac
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    [ -x "$build/bin/$1" ] || { echo "$name: $build/bin/$1 is missing; build first" >&2; exit 1; }
    shift
  done
  [ "$#" -gt 0 ] && shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    if [ -n "${xsession_tools_required:-}" ] || xsession_under_ci; then
      echo "$name: $tool is missing" >&2
      exit 1
    fi
    echo "$name: skipped, $tool is not installed (bash scripts/setup.sh installs it)"
    exit 0
  done
  work="$(mktemp -d)"
  trap 'xsession_stop; rm -rf "$work"' EXIT
  cd "$work"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# The same start for a script that makes a picture, which fails without its
# tools, and copies into $work the sample files named in $picture_samples.
xsession_picture() {
  local xsession_tools_required=1
  xsession_begin "$@"
  for f in ${picture_samples:-}; do cp "$root/sample/$f" .; done
}

# The share of one core that process $1 takes over $2 seconds: prints the
# percentage and the seconds measured, "P S".
xsession_cpu_share() {
  local c0 c1 t0 t1
  c0="$(awk '{print $14 + $15}' "/proc/$1/stat")"
  t0="$(date +%s.%N)"
  sleep "$2"
  c1="$(awk '{print $14 + $15}' "/proc/$1/stat")"
  t1="$(date +%s.%N)"
  awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f %.1f\n", 100 * c / hz / (t1 - t0), t1 - t0 }'
}

# "P % of a core (goal: at most G %, met; load L on N cores)" for a share P.
xsession_against_goal() {
  awk -v p="$1" -v goal="$2" -v load="$(cut -d' ' -f1 /proc/loadavg)" -v cores="$(nproc)" \
    'BEGIN { printf "%.2f %% of a core (goal: at most %g %%, %s; load %s on %s cores)\n", p, goal, p <= goal ? "met" : "NOT met", load, cores }'
}
