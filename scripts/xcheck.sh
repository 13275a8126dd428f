#!/usr/bin/env bash
# navsim on a real (virtual) X server, driven with the real pointer and keys:
# the scenarios of scripts/x/, each with an X server, a folder and a
# configuration of its own (scripts/xcheck-lib.sh).
#
#   bash scripts/xcheck.sh [BUILD_DIR] [NAME...]
#
# BUILD_DIR: the build (default build/; a sanitized one fails on any report
# of a sanitizer). NAME...: the scenarios to run (default: all of them;
# XCHECK="NAME ..." chooses too). XCHECK_JOBS=N runs N scenarios at a time
# (default 1). Each scenario prints its lines and one of passed, FAILED or
# skipped (a missing tool; under CI=true a missing tool fails); the last
# line counts them. A failed scenario's folder is kept, and named.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
[ "$#" -gt 0 ] && shift
case "$build" in /*) ;; *) build="$root/$build" ;; esac

names=("$@")
if [ "${#names[@]}" -eq 0 ] && [ -n "${XCHECK:-}" ]; then read -r -a names <<<"$XCHECK"; fi
if [ "${#names[@]}" -eq 0 ]; then
  # The longest first, so that they share the time best when several run at once.
  names=(replay speeds status-line plan-editor boxes time-keys flight-view other-window stop-square)
  for f in "$root"/scripts/x/*.sh; do
    n="$(basename "$f" .sh)"
    [[ " ${names[*]} " == *" $n "* ]] || names+=("$n")
  done
fi
for n in "${names[@]}"; do
  [ -f "$root/scripts/x/$n.sh" ] || {
    echo "xcheck: no scenario $n (scripts/x/ has: $(cd "$root/scripts/x" && ls -- *.sh | sed 's/\.sh$//' | tr '\n' ' '))" >&2
    exit 2
  }
done

XCHECK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/xcheck.XXXXXX")"
export XCHECK_DIR
jobs="${XCHECK_JOBS:-1}"
passed=0 failed=0 skipped=0
count() {
  case "$1" in
    0) passed=$((passed + 1)) ;;
    77) skipped=$((skipped + 1)) ;;
    *) failed=$((failed + 1)) ;;
  esac
}

if [ "$jobs" -le 1 ]; then
  for n in "${names[@]}"; do
    status=0
    bash "$root/scripts/x/$n.sh" "$build" || status=$?
    count "$status"
  done
else
  # Each scenario's lines are printed together once it ends.
  declare -A running=()
  finish() {
    local pid status=0
    wait -n -p pid "${!running[@]}" || status=$?
    cat "$XCHECK_DIR/${running[$pid]}.log"
    rm -f "$XCHECK_DIR/${running[$pid]}.log"
    unset "running[$pid]"
    count "$status"
  }
  for n in "${names[@]}"; do
    [ "${#running[@]}" -lt "$jobs" ] || finish
    bash "$root/scripts/x/$n.sh" "$build" >"$XCHECK_DIR/$n.log" 2>&1 &
    running[$!]="$n"
  done
  while [ "${#running[@]}" -gt 0 ]; do finish; done
fi

rmdir "$XCHECK_DIR" 2>/dev/null || echo "xcheck: the failed scenarios' folders are in $XCHECK_DIR"
echo "xcheck: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
