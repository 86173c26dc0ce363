#!/usr/bin/env bash
# include_layering.sh SOURCE_DIR: the engine under platform/ includes no game folder (the game
# builds on the engine, never the other way), and JSON stays inside the content loader.
set -euo pipefail
cd "$1"
status=0
game='core|garage|missions|vehicle|weather|settings|ads|app|tests'
if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($game)/" platform --include='*.h' --include='*.cpp'); then
  echo "platform/ includes game code:"
  echo "$hits"
  status=1
fi
if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<nlohmann/" --include='*.h' --include='*.cpp' . |
  grep -v '^\./platform/content/' | grep -v '^\./build'); then
  echo "nlohmann/json outside the content loader:"
  echo "$hits"
  status=1
fi
[ "$status" -eq 0 ] && echo "include_layering: ok"
exit "$status"
