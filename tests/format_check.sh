#!/usr/bin/env bash
# format_check.sh SOURCE_DIR [PATH...]: every C++ file (under PATHs, default all) is laid out as
# .clang-format says. Fix with: clang-format -i FILE.
set -euo pipefail
cd "$1"
shift
mapfile -t files < <(git ls-files -- "${@:-.}" | grep -E '\.(h|cpp)$')
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  grep -E '^[^ ].*: (error|warning):' <<<"$out" | cut -d: -f1 | sort | uniq -c |
    awk '{print "format_check: " $2 ": " $1 " line(s) not as .clang-format says"}'
  exit 1
fi
echo "format_check: ${#files[@]} files ok"
