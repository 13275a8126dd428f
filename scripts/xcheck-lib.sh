# shellcheck shell=bash
# The frame of one scenario of the X check (sourced by scripts/x/NAME.sh,
# which scripts/xcheck.sh runs): each scenario has an X server, a folder and
# a configuration of its own, shares nothing with the others, and ends with
# one line, "xcheck: NAME: passed", "xcheck: NAME: FAILED: why" or
# "xcheck: NAME: skipped, why" (status 0, 1 or 77).
#
# With a sanitized build, a report of AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer from any program is a failure; leaks inside the
# system's own libraries are suppressed as scripts/lsan.supp says, and the
# deadlines are three times longer for the slower programs.
#
# A failed scenario keeps its folder (its programs' files, and the screen in
# screen.png) and names it.
set -eEuo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/xsession.sh
source "$root/scripts/xsession.sh"

# A line of the scenario's own.
x_say() {
  echo "xcheck: $x_name: $*"
}

# Ends the scenario as failed, with why, what the programs wrote on their
# standard error, the sanitizers' reports and the screen.
x_fail() {
  trap - ERR
  echo "xcheck: $x_name: FAILED: $*"
  if [ -n "${work:-}" ] && [ -d "$work" ]; then
    local e
    while IFS= read -r e; do
      sed "s|^|xcheck: $x_name: ${e#"$work"/}: |" "$e"
    done < <(find "$work" -name stderr.txt -size +0 2>/dev/null | sort)
    x_sanitizer_reports || true
    [ -z "${navsim_pid:-}" ] || kill -0 "$navsim_pid" 2>/dev/null ||
      x_say "navsim (pid $navsim_pid) had ended"
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
      import -window root "$work/screen.png" 2>/dev/null || true
    fi
    x_kept=1
    x_say "its folder is kept: $work"
  fi
  exit 1
}

# Ends the scenario as skipped, with why; under CI=true, as failed.
x_skip() {
  if xsession_under_ci; then x_fail "$* (CI=true: a missing tool fails)"; fi
  echo "xcheck: $x_name: skipped, $*"
  exit 77
}

# True when the tools $1... are installed. Otherwise says that the part
# named by x_part is skipped and why, and is false; under CI=true, fails.
x_part="a part"
x_have() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    if xsession_under_ci; then x_fail "$tool is not installed (CI=true: a missing tool fails)"; fi
    x_say "skipped: $x_part, $tool is not installed (bash scripts/setup.sh test installs it)"
    return 1
  done
}

# Prints the sanitizers' reports; false when there is none.
x_sanitizer_reports() {
  local f found=1
  for f in "$work"/sanitizer.*; do
    [ -s "$f" ] || continue
    sed "s|^|xcheck: $x_name: $(basename "$f"): |" "$f"
    found=0
  done
  return $found
}

x_exit() {
  local status=$?
  trap - ERR EXIT
  xsession_stop
  cd /
  if [ -z "${x_kept:-}" ] && [ -n "${work:-}" ]; then rm -rf "$work"; fi
  exit "$status"
}

# The start of a scenario: x_begin NAME BUILD_DIR TOOL... checks that navsim
# is built (in BUILD_DIR, default build/) and that Xvfb, xdotool and the
# tools named are installed, then works in a folder of its own ($work, in
# $XCHECK_DIR when set) with its own configuration, data and runtime folders,
# and starts the X server. Sets $build, $bin (navsim), $slow (the factor of
# the deadlines) and $sanitized.
x_begin() {
  x_name="$1"
  build="${2:-build}"
  shift 2
  case "$build" in /*) ;; *) build="$root/$build" ;; esac
  bin="$build/bin/navsim"
  [ -x "$bin" ] || { echo "xcheck: $x_name: FAILED: $bin is missing; build first"; exit 1; }
  local tool
  for tool in Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null || x_skip "$tool is not installed (bash scripts/setup.sh test installs it)"
  done
  work="$(mktemp -d "${XCHECK_DIR:-${TMPDIR:-/tmp}}/$x_name.XXXXXX")"
  trap x_exit EXIT
  trap 'x_fail "line $LINENO: $BASH_COMMAND failed"' ERR
  cd "$work"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  slow=1
  sanitized=""
  if grep -q '^NAV_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    # The reports go into sanitizer.<pid> in the scenario's folder rather
    # than on standard error, so that none goes unseen.
    sanitized=1
    slow=3
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer:print_stacktrace=1"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  fi
  export XSESSION_WINDOW_WAIT=$((15 * slow))
  xsession_start || x_fail "Xvfb did not start"
}

# The end of a passed scenario: the programs closed, no sanitizer report.
x_end() {
  xsession_stop
  if [ -n "$sanitized" ]; then
    if x_sanitizer_reports; then x_fail "a sanitizer reported a fault (its report is above)"; fi
  fi
  echo "xcheck: $x_name: passed"
}

# True once command $2... succeeds within $1 seconds (times the factor of
# the deadlines).
x_wait() {
  local seconds="$1"
  shift
  xsession_wait "$((seconds * slow))" "$@"
}

# The number of lines in file $1 (0 while it does not exist).
x_lines() {
  xsession_lines "$1"
}

# True once file $1 has grown by $2 lines within $3 seconds (times the
# factor of the deadlines).
x_growth() {
  local before
  before="$(x_lines "$1")"
  x_wait "$3" x_grown "$1" "$before" "$2"
}
x_grown() {
  [ "$(($(x_lines "$1") - $2))" -ge "$3" ]
}

# True once file $1 (by default console.txt) has stopped growing: no new
# line for 1.5 s, within a few seconds. A run that goes on writes a line
# every 0.2 s (or faster) and never stands still that long.
x_still() {
  x_still_count=-1
  x_still_since=0
  x_wait 5 x_stood "${1:-console.txt}"
}
x_stood() {
  local n now
  n="$(x_lines "$1")"
  now="$(xsession_now_ms)"
  if [ "$n" != "$x_still_count" ]; then
    x_still_count="$n"
    x_still_since="$now"
  fi
  [ "$((now - x_still_since))" -ge 1500 ]
}

# Starts navsim in folder $1 with the arguments $2..., its console in
# console.txt and its standard error in stderr.txt there, and waits for its
# window: $navsim_pid, $win.
x_navsim_in() {
  local dir="$1"
  shift
  (cd "$dir" && exec "$bin" "$@" >console.txt 2>stderr.txt) &
  navsim_pid=$!
  xsession_pids+=("$navsim_pid")
  win="$(xsession_window "pilotage annexe KLYM1")" || x_fail "navsim's window did not appear (navsim $*)"
}

# The same in the scenario's folder.
x_navsim() {
  x_navsim_in . "$@"
}

# Closes navsim (the one of $navsim_pid) and waits for its end.
x_navsim_stop() {
  xsession_stop_program "$navsim_pid"
}

# The options that fill seven of the eight boxes: at rest on the ground, with
# 3000 kg of oxidiser (--fuel fills the eighth).
x_on_ground=(--altitude 0 --north 0 --east 0 --speed 0 --heading 0 --vspeed 0 --oxidiser 3000)

# Types the eight boxes of window $win, in their order, with the values $1..$8.
x_type_boxes() {
  xsession_type_boxes "$win" "$@"
}

# Presses "start" with the pointer in no zone before and after, and waits
# until the run has flown five cycles (console.txt of folder $1, by default
# the scenario's).
x_start_run() {
  local dir="${1:-.}"
  xsession_point "$win" $PX_REST
  xsession_click "$win" $PX_START
  xsession_point "$win" $PX_REST
  x_growth "$dir/console.txt" 5 5 ||
    x_fail "the run did not start (console: $(x_lines "$dir/console.txt") lines)"
}

# True when window $2 covers none of the controls of navsim's main window $1:
# its buttons, boxes and readouts (the area PX_CONTROLS from its top left)
# and its status line and time bar (the left PX_CONTROLS width of its
# bottom PX_BOTTOM_STRIP pixels, where their buttons and text are).
# $x_overlap then says how the two stand.
x_covers_no_controls() {
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah < <(xdotool getwindowgeometry --shell "$1" |
    awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
  read -r bx by bw bh < <(xdotool getwindowgeometry --shell "$2" |
    awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
  x_overlap="${aw}x${ah}+${ax}+${ay} and ${bw}x${bh}+${bx}+${by}"
  # Whether the rectangle x y w h meets window $2.
  meets() { [ $(($1 + $3)) -gt "$bx" ] && [ $((bx + bw)) -gt "$1" ] && [ $(($2 + $4)) -gt "$by" ] && [ $((by + bh)) -gt "$2" ]; }
  local cw ch
  read -r cw ch <<<"$PX_CONTROLS"
  ! meets "$ax" "$ay" "$cw" "$ch" && ! meets "$ax" $((ay + ah - PX_BOTTOM_STRIP)) "$cw" "$PX_BOTTOM_STRIP"
}

# The id of the error box "navsim" once it shows.
x_error_box() {
  xsession_window navsim
}

# True while no error box shows.
x_no_error_box() {
  [ -z "$(xdotool search --onlyvisible --name '^navsim$' 2>/dev/null || true)" ]
}

# Closes the error box $1 with Return (given the keys by a click into it) and
# waits until it is gone.
x_close_error_box() {
  xsession_click "$1" $PX_ERROR_BOX
  xdotool key Return
  x_wait 5 x_no_error_box || x_fail "Return did not close the error box"
}
