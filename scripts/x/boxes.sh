#!/usr/bin/env bash
# The boxes filled without typing: from the options --altitude ... --fuel,
# then from F2 in a later window (the boxes of the last start, kept in the
# configuration folder, here the scenario's own). Every window session leaves
# its journal in the user's data folder, each with its start; one started
# with --no-journal leaves none.
#   bash scripts/x/boxes.sh [BUILD_DIR]
# shellcheck source=scripts/xcheck-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xcheck-lib.sh"
x_begin boxes "${1:-build}"

# Starts navsim with the boxes given as options (and the arguments $2...),
# flies a start and stops it with Échap, then closes the window; $1 names
# the session.
options_run() {
  local what="$1"
  shift
  x_navsim "$@" "${x_on_ground[@]}" --fuel 500
  x_start_run
  xdotool key Escape
  x_still || x_fail "the run $what went on after Échap"
  x_navsim_stop
}
options_run "from the options"
x_say "the options filled the boxes, and the run flew"
[ -s "$XDG_CONFIG_HOME/navsim/conditions.ini" ] || x_fail "the boxes of the start were not kept"

x_navsim
xsession_click "$win" $PX_REST  # on the panel, in no zone: the window takes the keys
xdotool key F2
x_start_run
xdotool key Escape
x_still || x_fail "the run from F2 went on after Échap"
x_navsim_stop
x_say "F2 gave back the boxes of the last start, and the run flew"

journals="$XDG_DATA_HOME/navsim/journals"
count_journals() { find "$journals" -maxdepth 1 -type f 2>/dev/null | wc -l; }
[ "$(count_journals)" -eq 2 ] || x_fail "two window sessions left $(count_journals) journals in $journals"
for j in "$journals"/*; do
  head -n 1 "$j" | grep -q '^navsim-journal [0-9]*$' || x_fail "$j does not begin as a journal"
  grep -q '^press start$' "$j" || x_fail "$j holds no start"
done
options_run "with --no-journal" --no-journal
[ "$(count_journals)" -eq 2 ] || x_fail "a session with --no-journal left a journal"
x_say "every window session left its journal in the data folder, and --no-journal none"
x_end
