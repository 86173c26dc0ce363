#!/usr/bin/env bash
# The committed output of a content generator is what it writes now:
#   generated_content.sh ROOT tools/make_X.py content/FOLDER
set -euo pipefail
root=$1 generator=$2 folder=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/$generator" "$out"
status=0
while IFS= read -r f; do
  rel=${f#"$out"/}
  if ! cmp -s "$f" "$root/$folder/$rel"; then
    echo "$folder/$rel is not what $generator writes: run it and commit the result"
    status=1
  fi
done < <(find "$out" -type f)
[ $status -eq 0 ] && echo "$generator: output up to date"
exit $status
