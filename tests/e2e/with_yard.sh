#!/usr/bin/env bash
# Runs a command against a copy of the content holding the small autopilot yard:
#   with_yard.sh SOURCE_DIR [--as SCENE] COMMAND...
# The yard is the scene "AutopilotYard", or with --as takes the place of that scene (a map the
# garage's Play opens). SNOWHAUL_CONTENT points the command at the copy.
set -euo pipefail
source_dir=$1
shift
scene=AutopilotYard
if [[ ${1:-} == --as ]]; then
  scene=$2
  shift 2
fi
content=$(mktemp -d)
trap 'rm -rf "$content"' EXIT
cp -r "$source_dir/content/." "$content/"
python3 - "$content/garage" "$scene" "$source_dir/tests/e2e/autopilot_yard.json" <<'PY'
import json, shutil, sys
pack_dir, scene, yard = sys.argv[1:]
pack = json.load(open(pack_dir + "/pack.json"))
pack["scenes"].setdefault(scene, "scenes/%s.json" % scene)
shutil.copy(yard, pack_dir + "/" + pack["scenes"][scene])
json.dump(pack, open(pack_dir + "/pack.json", "w"), indent=2)
PY
SNOWHAUL_CONTENT=$content "$@"
