#!/usr/bin/env bash
# Runs every benchmark of a build in turn, then the CPU shares of the window
# in a paced run and of the replay window at ×1000, and
# with SOAK=1 the soak (scripts/soak.sh).
#   bash scripts/bench.sh BUILD_DIR
set -euo pipefail

build="${1:-build}"
shopt -s nullglob
benches=("$build"/bin/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench: no benchmark in $build/bin (build first: make build)" >&2
  exit 1
fi
status=0
for b in "${benches[@]}"; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=$?
done
echo "== window (navsim on a virtual X server)"
bash "$(dirname "${BASH_SOURCE[0]}")/window-cpu.sh" "$build" || status=$?
echo "== replay window (navsim --replay on a virtual X server)"
bash "$(dirname "${BASH_SOURCE[0]}")/replay-cpu.sh" "$build" || status=$?
# The soak takes an hour of session time: only on demand.
if [ -n "${SOAK:-}" ]; then
  echo "== soak (a long window session)"
  bash "$(dirname "${BASH_SOURCE[0]}")/soak.sh" "$build" || status=$?
else
  echo "== soak: not run (make soak, or SOAK=1 make bench)"
fi
exit "$status"
