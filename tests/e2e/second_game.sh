#!/usr/bin/env bash
# One game at a time on a data folder: a second game and `prefs set` are refused while the first
# plays, and the first game's values are what the folder keeps: second_game.sh SNOWHAUL
set -uo pipefail
snowhaul=$1
data=$(mktemp -d)
first=
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
p() { "$snowhaul" prefs --data-dir "$data" "$@"; }
run=(run --data-dir "$data" --quiet --now 2026-01-05T12:00:00 --device cpu-count=4,cpu-mhz=2000)

p set DRVBL int 300 || fail "set DRVBL"
printf 'set-pref Marker int 7\nframes 100000000\n' >"$data/long.script"
"$snowhaul" "${run[@]}" --script "$data/long.script" >"$data/first.out" 2>"$data/first.err" &
first=$!
# The first game holds the folder from before its first scene.
for _ in $(seq 600); do grep -q "^scene:" "$data/first.out" && break; kill -0 "$first" 2>/dev/null || break; sleep 0.05; done
grep -q "^scene:" "$data/first.out" || fail "the first game did not start: $(cat "$data/first.err")"

"$snowhaul" "${run[@]}" --frames 5 >"$data/second.out" 2>"$data/second.err"
code=$?
[ "$code" -eq 1 ] || fail "a second game on the folder exited $code"
grep -q "is in use by another game (process $first)" "$data/second.err" ||
  fail "the second game does not say the save is in use: $(cat "$data/second.err")"
grep -q "^scene:" "$data/second.out" && fail "the second game played"

for change in "set DRVBL int 50000" "delete DRVBL"; do
  # shellcheck disable=SC2086
  err=$(p $change 2>&1 >/dev/null)
  code=$?
  [ "$code" -eq 1 ] || fail "prefs $change on a save in use exited $code"
  case $err in *"is in use by another game (process $first); close that game"*) ;; *) fail "prefs $change: $err" ;; esac
done
p list >/dev/null || fail "prefs list does not read a save in use"
[ "$(p get DRVBL)" = "int 300" ] || fail "prefs get on a save in use: $(p get DRVBL)"

kill -s TERM "$first"
wait "$first"
code=$?
first=
[ "$code" -eq 143 ] || fail "the first game exited $code: $(cat "$data/first.err")"
[ "$(p get DRVBL)" = "int 300" ] || fail "the refused change reached the save: $(p get DRVBL)"
[ "$(p get Marker)" = "int 7" ] || fail "the first game's value was lost"
# Closed, the folder is free again.
p set DRVBL int 50000 || fail "prefs set after the game closed"
[ "$(p get DRVBL)" = "int 50000" ] || fail "the change after the game closed was lost"
ls "$data" | grep -q corrupt && fail "a store was set aside"
echo "second game: 1 passed, 0 failed"
