#!/usr/bin/env bash
# format_check.sh SOURCE_DIR [PATH...]: every C++ file (under PATHs, default all) is laid out as
# .clang-format says. Fix with: clang-format -i FILE.
# Files come from the folder itself, not from git, so a new file is checked before it is added;
# build folders (any holding a CMakeCache.txt) and .git are left out.
set -euo pipefail
cd "$1"
shift
prune=(-name .git)
for cache in */CMakeCache.txt */*/CMakeCache.txt; do
  [ -e "$cache" ] && prune+=(-o -path "./$(dirname "$cache")")
done
mapfile -t files < <(find "${@:-.}" \( "${prune[@]}" \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
  LC_ALL=C sort)
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  grep -E '^[^ ].*: (error|warning):' <<<"$out" | cut -d: -f1 | sort | uniq -c |
    awk '{print "format_check: " $2 ": " $1 " line(s) not as .clang-format says"}'
  exit 1
fi
echo "format_check: ${#files[@]} files ok"
