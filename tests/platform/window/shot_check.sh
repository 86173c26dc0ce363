#!/bin/sh
# shot_check.sh SNOWHAUL PNG_CHECK: `snowhaul shot` of the start-up screen on a fresh data folder
# gives a PNG of the asked size that shows something. Exits 77 (skipped) where no GL context
# can be had at all.
set -u
snowhaul=$1
png_check=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if ! "$snowhaul" shot --data-dir "$dir/data" --now 2026-12-23T09:00:00 --frames 1 --size 320x180 --out "$dir/start.png" >"$dir/out.txt" 2>&1; then
  cat "$dir/out.txt"
  if grep -q -e "cannot start the video system" -e "cannot open a window" -e "OpenGL" "$dir/out.txt"; then
    echo "shot_check: no GL context here; skipped"
    exit 77
  fi
  echo "shot_check: snowhaul shot failed"
  exit 1
fi
grep "snowhaul shot:" "$dir/out.txt"
"$png_check" "$dir/start.png" 320 180
