#!/usr/bin/env bash
# Runs a command against a copy of the content with the small autopilot yard added as the scene
# "AutopilotYard": with_yard.sh SOURCE_DIR COMMAND... (SNOWHAUL_CONTENT points at the copy).
set -euo pipefail
source_dir=$1
shift
content=$(mktemp -d)
trap 'rm -rf "$content"' EXIT
cp -r "$source_dir/content/." "$content/"
cp "$source_dir/tests/e2e/autopilot_yard.json" "$content/garage/scenes/AutopilotYard.json"
python3 - "$content/garage/pack.json" <<'PY'
import json, sys
path = sys.argv[1]
pack = json.load(open(path))
pack["scenes"]["AutopilotYard"] = "scenes/AutopilotYard.json"
json.dump(pack, open(path, "w"), indent=2)
PY
SNOWHAUL_CONTENT=$content "$@"
