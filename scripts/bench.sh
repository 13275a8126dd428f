#!/usr/bin/env bash
# Runs every benchmark of a build in turn.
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
exit "$status"
