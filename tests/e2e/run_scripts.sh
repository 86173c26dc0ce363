#!/usr/bin/env bash
# Plays input scripts one after the other against one fresh data folder, as launches of the
# game: run_scripts.sh SNOWHAUL SCRIPT... Each script may carry "#args: ..." (options of its run)
# and "#prefs: KEY TYPE VALUE" lines (saved values set with `snowhaul prefs` before it runs).
set -euo pipefail
snowhaul=$1
shift
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for script in "$@"; do
  args=$(sed -n 's/^#args: //p' "$script" | head -n 1)
  while read -r key type value; do
    "$snowhaul" prefs --data-dir "$data" set "$key" "$type" "$value"
  done < <(sed -n 's/^#prefs: //p' "$script")
  echo "== $(basename "$script") $args"
  # shellcheck disable=SC2086
  "$snowhaul" run --data-dir "$data" --quiet $args --script "$script"
done
