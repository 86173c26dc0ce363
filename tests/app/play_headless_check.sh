#!/usr/bin/env bash
# play_headless_check.sh SNOWHAUL: `snowhaul play --headless` prints each scene it enters,
# including those it reaches on its own between typed steps, and a headless game maps no
# window, GL or audio library.
set -euo pipefail
snowhaul=$1
check_maps=${2:-}
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/in"
"$snowhaul" play --headless --data-dir "$dir/data" <"$dir/in" >"$dir/out.txt" 2>&1 &
pid=$!
exec 3>"$dir/in"
# Start-up goes through Loading to the course by itself; nothing is typed until it is there.
for _ in $(seq 1200); do
  grep -qx "scene: TutorialScene" "$dir/out.txt" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
maps=$(cat "/proc/$pid/maps" 2>/dev/null || true)
echo "expect-scene TutorialScene" >&3
echo quit >&3
exec 3>&-
status=0
wait "$pid" || status=$?
pid=
cat "$dir/out.txt"
[ "$status" -eq 0 ] || { echo "play_headless_check: play exited with $status"; exit 1; }
scenes=$(grep '^scene: ' "$dir/out.txt" | tr '\n' ' ')
[ "$scenes" = "scene: Startup scene: Loading scene: TutorialScene " ] ||
  { echo "play_headless_check: scenes printed: $scenes"; exit 1; }
if grep -q -e "^input:" -e "^line [0-9]*:" "$dir/out.txt"; then echo "play_headless_check: a typed step failed"; exit 1; fi
[ -z "$check_maps" ] && { echo "play_headless_check: ok"; exit 0; }
[ -n "$maps" ] || { echo "play_headless_check: could not read the game's memory map"; exit 1; }
if libs=$(grep -Eo '/[^ ]*lib(SDL2|GL|GLX|EGL|epoxy|asound|pulse|X11|wayland)[^ /]*\.so[^ ]*' <<<"$maps" | sort -u) &&
  [ -n "$libs" ]; then
  echo "play_headless_check: a headless game maps: $libs"
  exit 1
fi
echo "play_headless_check: ok"
