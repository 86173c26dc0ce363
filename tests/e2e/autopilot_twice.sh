#!/usr/bin/env bash
# The autopilot's play repeats exactly: the same scripts on two fresh data folders give the same
# output, log line for log line, and end in the same saved state.
#   autopilot_twice.sh SNOWHAUL SCRIPT...   (scripts as run_scripts.sh takes them)
set -euo pipefail
snowhaul=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both plays use one folder name, as the log names it.
data=$work/data
play() {
  rm -rf "$data" && mkdir -p "$data"
  for script in "$@"; do
    args=$(sed -n 's/^#args: //p' "$script" | head -n 1)
    while read -r key type value; do
      "$snowhaul" prefs --data-dir "$data" set "$key" "$type" "$value" >/dev/null
    done < <(sed -n 's/^#prefs: //p' "$script")
    # shellcheck disable=SC2086
    "$snowhaul" run --data-dir "$data" $args --script "$script"
  done
  "$snowhaul" prefs --data-dir "$data" list
}
play "$@" >"$work/run1.txt" 2>&1
play "$@" >"$work/run2.txt" 2>&1
if ! cmp -s "$work/run1.txt" "$work/run2.txt"; then
  echo "two plays of the same scripts differ:"
  diff "$work/run1.txt" "$work/run2.txt" | head -20
  exit 1
fi
echo "autopilot twice: the same output and the same $(grep -c ' = ' "$work/run1.txt") saved values"
