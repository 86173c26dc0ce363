#!/usr/bin/env bash
# A headless run repeats exactly: the same arguments on the same fresh folder give the same
# output, log line for log line (a drive included, so physics and input are covered too).
set -euo pipefail
snowhaul=$1
script=$2
data=$(mktemp -d)
trap 'rm -rf "$data" "$data.1" "$data.2"' EXIT
run() {
  rm -rf "$data" && mkdir -p "$data"
  "$snowhaul" prefs --data-dir "$data" set CarID int 1 >/dev/null
  "$snowhaul" prefs --data-dir "$data" set Fuel1 float 80 >/dev/null
  "$snowhaul" run --data-dir "$data" --scene DriveTest --seed 7 --now 2026-12-23T09:00:00 --script "$script" >"$1" 2>&1
}
run "$data.1"
run "$data.2"
if ! cmp -s "$data.1" "$data.2"; then
  echo "two runs with the same arguments differ:"
  diff "$data.1" "$data.2" | head -20
  exit 1
fi
echo "same run twice: 1 passed, 0 failed"
