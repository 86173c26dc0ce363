#!/usr/bin/env bash
# A save that cannot grow (the file size limit stands in for a full disk): `run` and `shot` say so
# once, play on, and at exit say how many frames were lost and why, with a failing exit code;
# what was saved before is kept: full_disk.sh SNOWHAUL
set -uo pipefail
snowhaul=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
big=$(head -c 300000 /dev/zero | tr '\0' x)
printf 'set-pref Big string %s\nframes 1\nset-pref Other int 5\nframes 10\nexpect-pref Other 5\n' "$big" >"$tmp/fill.script"

passed=0
for command in run shot; do
  data=$tmp/$command
  p() { "$snowhaul" prefs --data-dir "$data" "$@"; }
  p set DRVBL int 300 || fail "set DRVBL"
  extra=()
  [ "$command" = shot ] && extra=(--size 160x90 --out "$tmp/shot.png")
  # Past 200 KiB no file of this process may grow; SIGXFSZ would end it instead of failing the write.
  (
    trap '' XFSZ
    ulimit -f 200
    exec "$snowhaul" "$command" --data-dir "$data" --now 2026-01-05T12:00:00 --device cpu-count=4,cpu-mhz=2000 \
      --script "$tmp/fill.script" "${extra[@]}"
  ) >"$tmp/out" 2>"$tmp/err" </dev/null
  code=$?
  if [ "$command" = shot ] && grep -q -e "cannot start the video system" -e "OpenGL" "$tmp/err"; then
    echo "full disk: no GL context here; shot skipped"
    continue
  fi
  [ "$code" -eq 1 ] || fail "$command: progress not saved, yet it exited $code: $(tail -3 "$tmp/err")"
  [ "$(grep -c "prefs: could not save to" "$tmp/err")" -eq 1 ] || fail "$command: the failure is not said once: $(cat "$tmp/err")"
  grep -Eq "^snowhaul $command: progress could not be saved: the changes of [0-9]+ frame\(s\) are lost \(.+\)$" \
    "$tmp/err" || fail "$command: the exit does not say what was lost: $(tail -3 "$tmp/err")"
  [ "$(p get DRVBL)" = "int 300" ] || fail "$command: what was saved before was lost"
  p get Big >/dev/null 2>&1 && fail "$command: the value that did not fit is there"
  ls "$data" | grep -q corrupt && fail "$command: the store was set aside"
  passed=$((passed + 1))
done
echo "full disk: $passed passed, 0 failed"
