#!/usr/bin/env bash
# The committed catalogue, mission lists, garage and map scenes are what tools/make_garage.py writes.
set -euo pipefail
root=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/make_garage.py" "$out"
status=0
while IFS= read -r f; do
  rel=${f#"$out"/}
  if ! cmp -s "$f" "$root/content/garage/$rel"; then
    echo "content/garage/$rel is not what tools/make_garage.py writes: run it and commit the result"
    status=1
  fi
done < <(find "$out" -type f)
[ $status -eq 0 ] && echo "garage content: up to date"
exit $status
