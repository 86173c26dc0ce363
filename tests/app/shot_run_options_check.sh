#!/bin/sh
# shot_run_options_check.sh SNOWHAUL: `snowhaul shot` takes run's options: --seconds ends
# the run after that much game time at --frame-time, --until-scene waits for a scene.
# Exits 77 (skipped) where no GL context can be had at all.
set -u
snowhaul=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
shot() {
  if ! "$snowhaul" shot --data-dir "$dir/data" --quiet --now 2026-12-23T09:00:00 --size 64x64 --out "$dir/a.png" "$@" >"$dir/out.txt" 2>&1; then
    cat "$dir/out.txt"
    if grep -q -e "cannot start the video system" -e "cannot open a window" -e "OpenGL" "$dir/out.txt"; then
      echo "shot_run_options_check: no GL context here; skipped"
      exit 77
    fi
    echo "shot_run_options_check: snowhaul shot $* failed"
    exit 1
  fi
  cat "$dir/out.txt"
}
expect() {
  grep -q "$1" "$dir/out.txt" || { echo "shot_run_options_check: expected \"$1\""; exit 1; }
}
shot --seconds 0.5 --frame-time 0.05
expect "(64x64, scene [A-Za-z]*, frame 10)"
shot --until-scene TutorialScene --timeout 20
expect "scene TutorialScene, frame"
echo "shot_run_options_check: ok"
