#!/usr/bin/env bash
# SIGTERM and SIGINT stop a headless run after the frame in progress and keep what it saved:
# stop_signals.sh SNOWHAUL
set -uo pipefail
snowhaul=$1
data=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The print comes after the saved value is set, so its line says the kill may come.
printf 'set-pref Marker int 7\nprint @BundleDownloader SceneObject name\nframes 100000000\n' >"$data/long.script"
for sig in TERM INT; do
  "$snowhaul" prefs --data-dir "$data" delete Marker >/dev/null 2>&1
  # Each run writes its own file: the last run's line must not send this run's signal before it can hear it.
  out="$data/out.$sig"
  "$snowhaul" run --data-dir "$data" --quiet --now 2026-12-23T08:00:00 --script "$data/long.script" \
    >"$out" 2>"$data/err" &
  pid=$!
  until grep -q "SceneObject name = BundleDownloader" "$out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "SIG$sig: the run ended before it was stopped: $(cat "$data/err")"
    sleep 0.05
  done
  kill -s "$sig" "$pid"
  wait "$pid"
  code=$?
  pid=
  want=$((128 + $(kill -l "$sig")))
  [ "$code" -eq "$want" ] || fail "SIG$sig: exit code $code, expected $want; stderr: $(cat "$data/err")"
  grep -q "stopped by SIG$sig after frame" "$data/err" || fail "SIG$sig: no stop message: $(cat "$data/err")"
  [ "$("$snowhaul" prefs --data-dir "$data" get Marker)" = "int 7" ] || fail "SIG$sig: the run's saved value was lost"
  ls "$data" | grep -q corrupt && fail "SIG$sig: the store was set aside"
done
echo "stop signals: 2 passed, 0 failed"
