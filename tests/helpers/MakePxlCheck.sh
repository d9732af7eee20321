#!/usr/bin/env bash
# tools/make-pxl still makes the pictures that test_graphics (MadePicture) decodes: the files of
# tests/game/graphics/data/made/ made again from their PNG files, byte for byte. Then the tool on
# a picture of ImageMagick's own, in every kind, so that none of them breaks.
set -euo pipefail
src="$1"
made="$src/tests/game/graphics/data/made"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
tool="$src/tools/make-pxl"
"$tool" "$made/picture.png" "$tmp/picture.pxl"
"$tool" "$made/picture.png" "$tmp/picture.bmp"
"$tool" "$made/picture.png" "$tmp/picture.msk"
"$tool" --frames 2 "$made/frames.png" "$tmp/frames.pxl"
for f in picture.pxl picture.bmp picture.msk frames.pxl; do
  cmp "$made/$f" "$tmp/$f" || { echo "make-pxl no longer makes $f as before" >&2; exit 1; }
done
convert -size 64x48 xc:none -fill '#3080F0C0' -draw 'circle 32,24 32,4' "$tmp/own.png"
for out in own.pxl own.bmp own.msk; do
  "$tool" "$tmp/own.png" "$tmp/$out"
  identify "$tmp/$out" >/dev/null 2>&1 || [ "${out##*.}" = pxl ]
done
"$tool" --frames 4 "$tmp/own.png" "$tmp/anim.pxl"
# A height that does not split into the frames is refused.
if "$tool" --frames 5 "$tmp/own.png" "$tmp/bad.pxl" 2>/dev/null; then
  echo "make-pxl took 48 rows as 5 frames" >&2; exit 1
fi
echo "make-pxl: all kinds made"
