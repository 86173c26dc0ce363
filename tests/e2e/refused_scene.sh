#!/usr/bin/env bash
# Content that `check-content` refuses is refused by the game too, with the same errors, when a
# scene of it is asked for directly: refused_scene.sh SNOWHAUL SOURCE_DIR. Each case breaks one
# file of a copy of the content, which SNOWHAUL_CONTENT points the game at.
set -uo pipefail
snowhaul=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# break_content FILE PYTHON: the copy's FILE (JSON, under garage/) as the statement leaves `d`, its
# document (`at(d, "A/B")` finds a child object by path).
break_content() {
  rm -rf "$work/content" "$work/data"
  cp -r "$source_dir/content" "$work/content"
  python3 - "$work/content/garage/$1" "$2" <<'PY' || fail "cannot break $1"
import json, sys
path, change = sys.argv[1:]
d = json.load(open(path))
def at(o, path):
    for name in path.split("/"):
        o = next(c for c in o["children"] if c["name"] == name)
    return o
exec(change)
json.dump(d, open(path, "w"), indent=1)
PY
}

# expect_refused SCENE ERROR: check-content lists ERROR, and the game asked for SCENE refuses it
# with ERROR among its errors, builds nothing of it and exits 1.
expect_refused() {
  local scene=$1 error=$2
  local checked
  checked=$("$snowhaul" check-content "$work/content" 2>&1)
  [ $? -eq 1 ] || fail "check-content passed: $checked"
  grep -qF -- "$error" <<<"$checked" || fail "check-content does not say \"$error\":"$'\n'"$checked"
  local out
  out=$(SNOWHAUL_CONTENT=$work/content "$snowhaul" run --data-dir "$work/data" --device cpu-mhz=2200,screen-height=1080 \
    --now 2026-12-23T08:00:00 --scene "$scene" --seconds 10 2>&1)
  local code=$?
  [ $code -eq 1 ] || fail "run --scene $scene exited $code:"$'\n'"$out"
  grep -qF "Scene '$scene' cannot be loaded: its content is invalid" <<<"$out" || fail "no refusal of $scene:"$'\n'"$out"
  grep -qF -- " $error" <<<"$out" || fail "the refusal of $scene does not say \"$error\":"$'\n'"$out"
  ! grep -q "fell below the world" <<<"$out" || fail "$scene was played:"$'\n'"$out"
}

for mass in -2600 0; do
  break_content shared/vehicles/vehicle_0.json "d['children'][0]['components'][0]['mass'] = $mass"
  expect_refused DriveTest \
    "garage/shared/vehicles/vehicle_0.json: Vehicle0/Body: Rigidbody.mass: mass $mass must be more than 0 kg"
done
# A mass past anything real, refused by its declared limit.
break_content shared/vehicles/vehicle_0.json "d['children'][0]['components'][0]['mass'] = 1e38"
expect_refused DriveTest \
  "garage/shared/vehicles/vehicle_0.json: Vehicle0/Body: Rigidbody.mass: 1e+38 is above the maximum, 1000000"
# A mission the map's runner cannot play: its start deep under the terrain.
break_content shared/missions/map0_vehicle0.json "at(d, 'Mission0/Start')['position'][1] = -100"
start=Missions/Vehicle0Missions/Mission0/Start
expect_refused Level_0_lightmap_progress "garage/shared/missions/map0_vehicle0.json: Missions/Vehicle0Missions: \
QuestManger.QuestList[0].StartingPoint: the starting point $start is 104.9 m under the terrain"
