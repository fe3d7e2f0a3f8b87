#!/usr/bin/env bash
# The desktop entry validates without a single remark, names the program,
# the icon the install puts in place and the window's class, and the PNG
# icons and the window icon's raw pixels are current renders of the SVG (a
# render left stale after an SVG edit would show an old picture).
set -euo pipefail
packaging=${1:?usage: desktop_files.sh PACKAGING_DIR}
# AppStream finds the entry by the component id, so the file carries it.
entry=$packaging/io.github.kalvorin.Mp3Kalvorin.desktop
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "validating $entry"
remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate has remarks: $remarks"

# key|expected value; Comment is checked for its German words only.
while IFS='|' read -r key want; do
  got=$(sed -n "s/^$key=//p" "$entry")
  [ "$got" = "$want" ] || fail "$key is '$got', expected '$want'"
done <<'TABLE'
Type|Application
Name|mp3 Kalvorin
Exec|mp3-kalvorin
Icon|mp3-kalvorin
Terminal|false
StartupWMClass|Mp3Kalvorin
TABLE
comment=$(sed -n 's/^Comment=//p' "$entry")
[[ $comment == *USB-Stick* && $comment == *zufällig* ]] || fail "Comment is not the German one: '$comment'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 32 48 128; do
  png=$packaging/mp3-kalvorin-$size.png
  echo "checking $png"
  [ "$(identify -format '%wx%h %[channels]' "$png")" = "${size}x$size srgba" ] ||
    fail "$png is $(identify -format '%wx%h %[channels]' "$png"), expected ${size}x$size with alpha"
  convert -density 288 -background none "$packaging/mp3-kalvorin.svg" -resize "${size}x$size" \
    -depth 8 -strip "$work/fresh.png"
  # compare prints the count of differing pixels on stderr and exits 1 when any differ.
  differing=$(compare -metric AE -fuzz 1% "$png" "$work/fresh.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$png differs from the SVG in $differing pixels; run packaging/render-icons.sh"
done
echo "checking mp3-kalvorin-48.rgba"
convert "$packaging/mp3-kalvorin-48.png" -depth 8 rgba:"$work/fresh.rgba"
cmp -s "$work/fresh.rgba" "$packaging/mp3-kalvorin-48.rgba" ||
  fail "mp3-kalvorin-48.rgba is not the pixels of mp3-kalvorin-48.png; run packaging/render-icons.sh"
echo "desktop entry and icons ok"
