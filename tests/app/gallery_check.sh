#!/bin/sh
# gallery_check.sh GALLERY SNOWHAUL: the README's gallery script takes one of its shots, a PNG of
# the size asked for, and refuses a shot it does not know. Exits 77 (skipped) where no GL context
# can be had at all.
set -u
gallery=$1 snowhaul=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if ! "$gallery" --snowhaul "$snowhaul" --out "$dir" --size 160x90 map0 >"$dir/out.txt" 2>&1; then
  cat "$dir/out.txt"
  if grep -q -e "cannot start the video system" -e "cannot open a window" -e "OpenGL" "$dir/out.txt"; then
    echo "gallery_check: no GL context here; skipped"
    exit 77
  fi
  echo "gallery_check: the gallery script failed"
  exit 1
fi
cat "$dir/out.txt"
# The PNG signature, then the header's width and height (big-endian, bytes 16 to 23).
header=$(od -An -tx1 -N24 "$dir/map0.png" | tr -d ' \n')
case $header in
  89504e470d0a1a0a*000000a00000005a) ;;
  *) echo "gallery_check: map0.png is not a 160x90 PNG (header $header)"; exit 1 ;;
esac
if "$gallery" --snowhaul "$snowhaul" --out "$dir" nowhere >"$dir/out.txt" 2>&1; then
  echo "gallery_check: an unknown shot was accepted"
  exit 1
fi
grep -q 'no shot named "nowhere"' "$dir/out.txt" || { cat "$dir/out.txt"; echo "gallery_check: no clear refusal"; exit 1; }
echo "gallery_check: ok"
