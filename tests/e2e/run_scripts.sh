#!/usr/bin/env bash
# Plays input scripts one after the other against one fresh data folder, as launches of the
# game: run_scripts.sh SNOWHAUL SCRIPT... (each script may start with "#args: ..." for its run).
set -euo pipefail
snowhaul=$1
shift
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for script in "$@"; do
  args=$(sed -n 's/^#args: //p' "$script" | head -n 1)
  echo "== $(basename "$script") $args"
  # shellcheck disable=SC2086
  "$snowhaul" run --data-dir "$data" --quiet $args --script "$script"
done
