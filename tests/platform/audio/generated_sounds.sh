#!/usr/bin/env bash
# The committed sounds are what tools/make_sounds.py writes.
set -euo pipefail
root=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/make_sounds.py" "$out"
status=0
while IFS= read -r f; do
  rel=${f#"$out"/}
  if ! cmp -s "$f" "$root/content/app/$rel"; then
    echo "content/app/$rel is not what tools/make_sounds.py writes: run it and commit the result"
    status=1
  fi
done < <(find "$out" -type f)
[ $status -eq 0 ] && echo "generated sounds: up to date"
exit $status
