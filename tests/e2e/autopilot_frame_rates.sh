#!/usr/bin/env bash
# The autopilot finishes the yard's list at 10 and at 125 frames a second as at 60: its knob
# drags, steering taps and waits do not lean on one frame rate. Run inside with_yard.sh:
#   autopilot_frame_rates.sh SNOWHAUL
set -euo pipefail
snowhaul=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for frame_time in 0.1 0.008; do
  rm -rf "$data" && mkdir -p "$data"
  for pref in "B int 1" "H int 1" "Fuel0 float 100"; do
    # shellcheck disable=SC2086
    "$snowhaul" prefs --data-dir "$data" set $pref >/dev/null
  done
  "$snowhaul" run --data-dir "$data" --quiet --scene AutopilotYard --autopilot --now 2026-12-23T09:00:00 --frame-time "$frame_time" \
    --until-scene Garage --timeout 400 >/dev/null
  for key in M0C0L0 M0C0L1; do
    if [[ $("$snowhaul" prefs --data-dir "$data" get "$key" 2>/dev/null) != "int 1" ]]; then
      echo "at a frame time of $frame_time s the autopilot did not finish: $key is not stored"
      exit 1
    fi
  done
  echo "frame time $frame_time s: both missions finished, back in the garage"
done
