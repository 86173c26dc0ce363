#!/usr/bin/env bash
# A save that cannot grow (the file size limit stands in for a full disk): the run says so once,
# plays on, and at exit says how many frames were lost and why, with a failing exit code; what
# was saved before is kept: full_disk.sh SNOWHAUL
set -uo pipefail
snowhaul=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
p() { "$snowhaul" prefs --data-dir "$data" "$@"; }

p set DRVBL int 300 || fail "set DRVBL"
big=$(head -c 300000 /dev/zero | tr '\0' x)
printf 'set-pref Big string %s\nframes 1\nset-pref Other int 5\nframes 10\nexpect-pref Other 5\n' "$big" >"$data/fill.script"
# Past 200 KiB no file of this process may grow; SIGXFSZ would end it instead of failing the write.
(
  trap '' XFSZ
  ulimit -f 200
  exec "$snowhaul" run --data-dir "$data" --now 2026-01-05T12:00:00 --device cpu-count=4,cpu-mhz=2000 \
    --script "$data/fill.script"
) >"$data/out" 2>"$data/err" </dev/null
code=$?
[ "$code" -eq 1 ] || fail "a run whose progress was not saved exited $code: $(tail -3 "$data/err")"
[ "$(grep -c "prefs: could not save to" "$data/err")" -eq 1 ] || fail "the failure is not said once: $(cat "$data/err")"
grep -Eq "^snowhaul run: progress could not be saved: the changes of [0-9]+ frame\(s\) are lost \(.+\)$" "$data/err" ||
  fail "the exit does not say what was lost: $(tail -3 "$data/err")"
[ "$(p get DRVBL)" = "int 300" ] || fail "what was saved before was lost"
p get Big >/dev/null 2>&1 && fail "the value that did not fit is there"
ls "$data" | grep -q corrupt && fail "the store was set aside"
echo "full disk: 1 passed, 0 failed"
