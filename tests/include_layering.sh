#!/usr/bin/env bash
# include_layering.sh SOURCE_DIR: the engine under platform/ includes no game folder (the game
# builds on the engine, never the other way), JSON stays inside the content loader, and the scene's
# three core headers include one another one way only: scene.h, then scene_object.h, then component.h.
# The engine builds on none of the components it runs: its composer registers them.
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
# Each may include only those after it in this order.
order=(scene scene_object component)
for ((i = 0; i < ${#order[@]}; i++)); do
  for ((j = 0; j < i; j++)); do
    if hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"platform/${order[j]}\.h\"" "platform/${order[i]}.h"); then
      echo "platform/${order[i]}.h includes platform/${order[j]}.h, which includes it:"
      echo "$hits"
      status=1
    fi
  done
done
if hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"platform/platform_components\.h\"" platform/engine.h platform/engine.cpp); then
  echo "the engine includes the platform's components (its composer registers them):"
  echo "$hits"
  status=1
fi
[ "$status" -eq 0 ] && echo "include_layering: ok"
exit "$status"
