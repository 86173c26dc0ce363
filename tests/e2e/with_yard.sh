#!/usr/bin/env bash
# Runs a command against a copy of the content holding the small autopilot yard:
#   with_yard.sh SOURCE_DIR [--as SCENE]... COMMAND...
# The yard is the scene "AutopilotYard", or with --as takes the place of that scene (a map the
# garage's Play opens; --as again for more maps). SNOWHAUL_CONTENT points the command at the copy.
set -euo pipefail
source_dir=$1
shift
scenes=()
while [[ ${1:-} == --as ]]; do
  scenes+=("$2")
  shift 2
done
[[ ${#scenes[@]} -gt 0 ]] || scenes=(AutopilotYard)
content=$(mktemp -d)
trap 'rm -rf "$content"' EXIT
cp -r "$source_dir/content/." "$content/"
for scene in "${scenes[@]}"; do
python3 - "$content/garage" "$scene" "$source_dir/tests/e2e/autopilot_yard.json" <<'PY'
import json, os, re, shutil, sys
pack_dir, scene, yard = sys.argv[1:]
pack = json.load(open(pack_dir + "/pack.json"))
pack["scenes"].setdefault(scene, "scenes/%s.json" % scene)
path = pack_dir + "/" + pack["scenes"][scene]
# The garage's catalogue keeps a copy of each list a map plays: a map the yard replaces gets
# the yard's lists there too, so the content passes its check as the game runs it.
lists = {}
if os.path.exists(path):
    lists = {int(v): "shared/missions/%s.json" % f for f, v in
             re.findall(r'"shared/missions/(map\d+_vehicle(\d+))\.json"', open(path).read())}
shutil.copy(yard, path)
json.dump(pack, open(pack_dir + "/pack.json", "w"), indent=2)
runners = {}
def walk(o):
    for c in o.get("components", []):
        if c["type"] == "QuestManger":
            runners[o["name"]] = c
    for child in o.get("children", []):
        walk(child)
for o in json.load(open(yard))["objects"]:
    walk(o)
for v, rel in lists.items():
    copy = json.load(open(pack_dir + "/" + rel))
    played = runners.get("Vehicle%dMissions" % v, {})
    copy["components"] = [{"type": "QuestManger", "VehicleName": played.get("VehicleName", ""),
                           "QuestList": [{k: q[k] for k in ("QuestName", "Description", "LicenceType", "Price") if k in q}
                                         for q in played.get("QuestList", [])]}]
    copy.pop("children", None)
    json.dump(copy, open(pack_dir + "/" + rel, "w"), indent=1)
PY
done
SNOWHAUL_CONTENT=$content "$@"
