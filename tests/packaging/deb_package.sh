#!/usr/bin/env bash
# CPack turns the build tree into a .deb: its control data carries the
# dependencies dpkg-shlibdeps found (FLTK 1.3 among them), its file list the
# program, desktop entry and icons, and unpacked into a scratch root the
# program finds every library it needs and the entry still validates.
set -euo pipefail
build=${1:?usage: deb_package.sh BUILD_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "packaging $build"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$out/cpack.log")"
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "mp3-kalvorin_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected package file name $(basename "$deb")"

# field|pattern the value must match
while IFS='|' read -r field pattern; do
  value=$(dpkg-deb -f "$deb" "$field")
  [[ $value =~ $pattern ]] || fail "$field is '$value', does not match '$pattern'"
done <<'TABLE'
Package|^mp3-kalvorin$
Version|^[0-9]+\.[0-9]+\.[0-9]+$
Section|^sound$
Maintainer|^[^<]+ <[^@>]+@[^>]+>$
Depends|(^|, )libfltk1\.3 \(>= 1\.3
Depends|(^|, )libc6 
Description|^fills a USB stick
TABLE

expected="./usr/bin/mp3-kalvorin
./usr/share/applications/mp3-kalvorin.desktop
./usr/share/icons/hicolor/128x128/apps/mp3-kalvorin.png
./usr/share/icons/hicolor/48x48/apps/mp3-kalvorin.png
./usr/share/icons/hicolor/scalable/apps/mp3-kalvorin.svg"
listing=$(dpkg-deb -c "$deb")
actual=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "package files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/mp3-kalvorin$' <<<"$listing" ||
  fail "the program is not an executable owned by root: $(grep mp3-kalvorin$ <<<"$listing")"

echo "unpacking into a scratch root"
dpkg -x "$deb" "$out/root"
missing=$(ldd "$out/root/usr/bin/mp3-kalvorin" | grep 'not found' || true)
[ -z "$missing" ] || fail "the packaged program lacks libraries: $missing"
desktop-file-validate "$out/root/usr/share/applications/mp3-kalvorin.desktop" ||
  fail "the packaged desktop entry does not validate"
echo "package ok: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"
