#!/usr/bin/env bash
# `snowhaul prefs` mends a save: set, get, list, delete; a known key keeps its kind.
set -uo pipefail
snowhaul=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
p() { "$snowhaul" prefs --data-dir "$data" "$@"; }

p set DRVBL int 1200 || fail "set DRVBL"
p set Fuel3 float 42.5 || fail "set Fuel3"
p set Load string "Garage" || fail "set Load"
[ "$(p get DRVBL)" = "int 1200" ] || fail "get DRVBL: $(p get DRVBL)"
[ "$(p get Fuel3)" = "float 42.5" ] || fail "get Fuel3: $(p get Fuel3)"
p list | grep -qx "Load = string Garage" || fail "list"
p set Fuel3 int 7 2>/dev/null; [ $? -eq 2 ] || fail "a float key took an int"
p set DRVBL int 12x 2>/dev/null; [ $? -eq 2 ] || fail "a bad number was taken"
p set Fuel3 float 3e38 2>/dev/null; [ $? -eq 2 ] || fail "fuel past a full tank was taken"
refusal=$(p set _map int 5 2>&1)
[ "$refusal" = 'snowhaul prefs: "_map" holds 0 to 3, not 5' ] || fail "the refusal does not say what the key holds: $refusal"
p set Timer string soon 2>/dev/null; [ $? -eq 2 ] || fail "a Timer that is not a stamp was taken"
[ "$(p get Fuel3)" = "float 42.5" ] || fail "Fuel3 changed by a refused set"
p delete Load || fail "delete"
p get Load 2>/dev/null; [ $? -eq 1 ] || fail "a deleted key is still there"
# The game reads what the tool wrote.
"$snowhaul" run --data-dir "$data" --quiet --now 2026-12-23T09:00:00 --frames 1 >/dev/null || fail "the game does not start on the mended save"
[ "$(p get DRVBL)" = "int 1200" ] || fail "the game lost DRVBL"
# A save that cannot be written is read, and a change is refused rather than lost.
mkdir "$data/prefs.sqlite-wal"
[ "$(p get DRVBL 2>/dev/null)" = "int 1200" ] || fail "a store that cannot be written was not read"
p set DRVBL int 5 2>/dev/null; [ $? -eq 1 ] || fail "a change that cannot be saved was reported done"
rmdir "$data/prefs.sqlite-wal"
[ "$(p get DRVBL)" = "int 1200" ] || fail "the store was harmed"
ls "$data" | grep -q corrupt && fail "a good store was set aside"
echo "prefs command: 1 passed, 0 failed"
