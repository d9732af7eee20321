#!/usr/bin/env bash
# tools/make-transition-strips runs to its end on the built tree: every strip drawn, each a PNG
# of six 160 x 120 frames.
set -euo pipefail
build="$1"
src="$2"
out="$build/transition-strips/test-out"
rm -rf "$out"
BUILD="$build" NO_BUILD=1 "$src/tools/make-transition-strips" "$out"
for name in ud00 ud01 ud02 ud10 ud18 ud19 ud36 bout bin wout win mosout mosin; do
  size=$(identify -format '%wx%h' "$out/$name.png")
  [ "$size" = 960x120 ] || { echo "$name.png is $size" >&2; exit 1; }
done
# The first frame of a cross-fade is the old picture, its last the new one, and they differ.
first=$(convert "$out/ud01.png" -crop 160x120+0+0 +repage -format '%[fx:mean]' info:)
last=$(convert "$out/ud01.png" -crop 160x120+800+0 +repage -format '%[fx:mean]' info:)
[ "$first" != "$last" ] || { echo "ud01 does not change the picture" >&2; exit 1; }
