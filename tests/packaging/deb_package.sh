#!/usr/bin/env bash
# CPack turns the build tree into a .deb: its control data carries the
# dependencies dpkg-shlibdeps found (FLTK 1.3 among them), its file list the
# program, desktop entry, metadata, icons, manual pages, copyright and
# changelog, and unpacked into a scratch root the program finds every
# library it needs, the entry still validates and the changelog's latest
# entry is this version, signed by the package's maintainer.
set -euo pipefail
build=${1:?usage: deb_package.sh BUILD_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# shellcheck source=make_deb.sh
source "$(dirname "$0")/make_deb.sh"
make_deb "$build" "$out"
deb=$DEB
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
Homepage|^https://
TABLE

expected="./usr/bin/mp3-kalvorin
./usr/share/applications/io.github.kalvorin.Mp3Kalvorin.desktop
./usr/share/doc/mp3-kalvorin/changelog.gz
./usr/share/doc/mp3-kalvorin/copyright
./usr/share/icons/hicolor/128x128/apps/mp3-kalvorin.png
./usr/share/icons/hicolor/16x16/apps/mp3-kalvorin.png
./usr/share/icons/hicolor/32x32/apps/mp3-kalvorin.png
./usr/share/icons/hicolor/48x48/apps/mp3-kalvorin.png
./usr/share/icons/hicolor/scalable/apps/mp3-kalvorin.svg
./usr/share/man/de/man1/mp3-kalvorin.1.gz
./usr/share/man/man1/mp3-kalvorin.1.gz
./usr/share/metainfo/io.github.kalvorin.Mp3Kalvorin.metainfo.xml"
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
desktop-file-validate "$out/root/usr/share/applications/io.github.kalvorin.Mp3Kalvorin.desktop" ||
  fail "the packaged desktop entry does not validate"

changelog=$out/root/usr/share/doc/mp3-kalvorin/changelog.gz
gzip -dc "$changelog" >"$out/changelog"
# field of the latest changelog entry|the control field it must equal
while IFS='|' read -r entry_field control_field; do
  got=$(dpkg-parsechangelog -l "$out/changelog" -S "$entry_field")
  want=$(dpkg-deb -f "$deb" "$control_field")
  [ "$got" = "$want" ] || fail "changelog $entry_field is '$got', the package's $control_field '$want'"
done <<'TABLE'
Source|Package
Version|Version
Maintainer|Maintainer
TABLE
echo "package ok: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"
