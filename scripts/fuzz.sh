#!/usr/bin/env bash
# Runs every fuzz target built in BUILD for SECONDS each. New inputs go to
# BUILD/fuzz-corpus/<target> (the committed seeds in fuzz/corpus/<target> are
# read, never written); an input that finds a fault is saved in
# BUILD/fuzz-found/<target>/: copy it into fuzz/found/<target>/ with the fix,
# so that `make test` replays it from then on.
set -uo pipefail

BUILD=$(realpath -m "${1:-build-fuzz}")
SECONDS_EACH=${2:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
failed=()

for bin in "$BUILD"/bin/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  target=${name#fuzz_}
  work="$BUILD/fuzz-corpus/$target"
  found="$BUILD/fuzz-found/$target"
  mkdir -p "$work" "$found"
  echo "fuzz: $target for ${SECONDS_EACH}s"
  if ! "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$found/" "$work" "$ROOT/fuzz/corpus/$target" > "$BUILD/fuzz-$target.log" 2>&1; then
    echo "fuzz: $target FOUND A FAULT (log: $BUILD/fuzz-$target.log, input in $found/)"
    failed+=("$target")
  fi
  grep -E '^stat::number_of_executed_units' "$BUILD/fuzz-$target.log" | sed "s/^/fuzz: $target /" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found in: ${failed[*]}"
  exit 1
fi
echo "fuzz: no fault found"
