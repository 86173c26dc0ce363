#!/usr/bin/env bash
# The graphics interface the device reports decides "cantSnow", for good: --device over the
# machine's report, as a window's live context would give it.
set -uo pipefail
snowhaul=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { "$snowhaul" run --data-dir "$data" --quiet --now 2026-12-23T09:00:00 --scene Garage --frames 3 --device "$1" >/dev/null; }

run "gpu-version=OpenGL ES 3.0 V@415.0" || fail "the garage did not run"
"$snowhaul" prefs --data-dir "$data" get cantSnow >/dev/null 2>&1 && fail "OpenGL ES 3.0 was taken for OpenGL 3.0"
run "gpu-version=OpenGL 3.0 Mesa 20.0.8" || fail "the garage did not run"
[ "$("$snowhaul" prefs --data-dir "$data" get cantSnow)" = "int 1" ] || fail "OpenGL 3.0 did not set cantSnow"
run "gpu-version=OpenGL 4.5 (Core Profile) Mesa 22.3.6" || fail "the garage did not run"
[ "$("$snowhaul" prefs --data-dir "$data" get cantSnow)" = "int 1" ] || fail "a later interface took cantSnow back"
echo "device_checks: ok"
