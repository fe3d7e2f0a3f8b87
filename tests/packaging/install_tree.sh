#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR, for two prefixes: exactly the
# program, its desktop entry, AppStream metadata, icons, manual pages,
# copyright and changelog land under the prefix, and the entry's Exec and
# Icon and the metadata's launchable name files that were installed.
set -euo pipefail
build=${1:?usage: install_tree.sh BUILD_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

for prefix in /usr /opt/mp3-kalvorin; do
  echo "installing with prefix $prefix"
  rm -rf "${stage:?}"/*
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
  root=$stage$prefix
  expected="bin/mp3-kalvorin
share/applications/io.github.kalvorin.Mp3Kalvorin.desktop
share/doc/mp3-kalvorin/changelog.gz
share/doc/mp3-kalvorin/copyright
share/icons/hicolor/128x128/apps/mp3-kalvorin.png
share/icons/hicolor/16x16/apps/mp3-kalvorin.png
share/icons/hicolor/32x32/apps/mp3-kalvorin.png
share/icons/hicolor/48x48/apps/mp3-kalvorin.png
share/icons/hicolor/scalable/apps/mp3-kalvorin.svg
share/man/de/man1/mp3-kalvorin.1.gz
share/man/man1/mp3-kalvorin.1.gz
share/metainfo/io.github.kalvorin.Mp3Kalvorin.metainfo.xml"
  [ -d "$root" ] || fail "nothing installed under $prefix: $(cd "$stage" && find . -type f)"
  actual=$(cd "$stage" && find . -type f | sed "s|^\./${prefix#/}/||" | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fail "installed files differ under $prefix:
$(diff <(echo "$expected") <(echo "$actual") || true)"

  [ -x "$root/bin/mp3-kalvorin" ] || fail "$prefix/bin/mp3-kalvorin is not executable"
  entry=$root/share/applications/io.github.kalvorin.Mp3Kalvorin.desktop
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/bin/$exec_name" ] || fail "Exec=$exec_name names no installed program"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for file in {16x16,32x32,48x48,128x128}/apps/$icon.png scalable/apps/$icon.svg; do
    [ -f "$root/share/icons/hicolor/$file" ] || fail "Icon=$icon has no $file"
  done
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' \
    "$root/share/metainfo/io.github.kalvorin.Mp3Kalvorin.metainfo.xml")
  [ -f "$root/share/applications/$launchable" ] ||
    fail "the metadata launches '$launchable', which is not installed"
done
echo "install tree ok"
