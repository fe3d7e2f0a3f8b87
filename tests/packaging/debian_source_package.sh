#!/usr/bin/env bash
# The Debian source package in debian/: dpkg-buildpackage -us -uc -b builds
# the package CPack builds from the build tree (the same control fields, the
# same files with the same modes and, but for the program, the same bytes),
# two builds in two folders with the same SOURCE_DATE_EPOCH give the same
# bytes, lintian --pedantic finds no error or warning in the .dsc, the
# .changes and the .deb, and debian/changelog is CHANGELOG's.
set -euo pipefail
source_dir=$(cd "${1:?usage: debian_source_package.sh SOURCE_DIR BUILD_DIR}" && pwd)
build=${2:?usage: debian_source_package.sh SOURCE_DIR BUILD_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

maintainer=$(sed -n 's/^Maintainer: //p' "$source_dir/debian/control")
cmake_maintainer=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)"$/\1/p' \
  "$source_dir/packaging/packaging.cmake")
[ "$maintainer" = "$cmake_maintainer" ] ||
  fail "debian/control's Maintainer '$maintainer' is not packaging.cmake's '$cmake_maintainer'"
bash "$source_dir/packaging/debian-changelog.sh" "$source_dir/CHANGELOG" mp3-kalvorin "$maintainer" \
  "$work/changelog.gz" >/dev/null
cmp -s <(gzip -dc "$work/changelog.gz") "$source_dir/debian/changelog" ||
  fail "debian/changelog is not what packaging/debian-changelog.sh makes of CHANGELOG (see debian/README.source)"

# A copy of the tree in a folder of its own: dpkg-buildpackage writes beside it.
copy_tree() { # FOLDER
  mkdir -p "$1/mp3-kalvorin"
  (cd "$source_dir" && tar cf - --exclude='./build*' --exclude=./.git --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/mp3-kalvorin --exclude=./debian/tmp \
    --exclude=./debian/files --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp .) |
    tar xf - -C "$1/mp3-kalvorin"
}
# The tests ran already (this is one of them): nocheck.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp)
for run in one two; do
  echo "dpkg-buildpackage -us -uc -b in $work/$run"
  copy_tree "$work/$run"
  (cd "$work/$run/mp3-kalvorin" &&
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
    >"$work/$run.log" 2>&1 || fail "dpkg-buildpackage failed: $(tail -n 40 "$work/$run.log")"
done
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$work/one/mp3-kalvorin_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/one")"
for file in "$work"/one/*.deb; do
  cmp -s "$file" "$work/two/$(basename "$file")" ||
    fail "$(basename "$file") differs between two builds with SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"
done
echo "two builds, the same bytes: $(cd "$work/one" && ls ./*.deb | tr '\n' ' ')"

echo "dpkg-source -b"
copy_tree "$work/source"
(cd "$work/source" && dpkg-source -b mp3-kalvorin) >"$work/source.log" 2>&1 ||
  fail "dpkg-source failed: $(cat "$work/source.log")"
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
for file in "$work"/source/*.dsc "$work"/one/*.changes "$deb"; do
  echo "lintian --pedantic $(basename "$file")"
  lintian "${as_root[@]}" --pedantic --fail-on error,warning --display-info "$file" ||
    fail "lintian reports errors or warnings in $(basename "$file")"
done

# shellcheck source=make_deb.sh
source "$(dirname "$0")/make_deb.sh"
make_deb "$build" "$work/cpack"
for field in Package Version Architecture Maintainer Depends Section Priority Homepage Description; do
  [ "$(dpkg-deb -f "$deb" "$field")" = "$(dpkg-deb -f "$DEB" "$field")" ] ||
    fail "$field differs: '$(dpkg-deb -f "$deb" "$field")' from debian/, '$(dpkg-deb -f "$DEB" "$field")' from CPack"
done
dpkg-deb -x "$deb" "$work/debian-root"
dpkg-deb -x "$DEB" "$work/cpack-root"
tree() { (cd "$1" && find . -printf '%m %y %P\n' | LC_ALL=C sort); }
[ "$(tree "$work/debian-root")" = "$(tree "$work/cpack-root")" ] ||
  fail "the two packages' files differ (< debian/, > CPack):
$(diff <(tree "$work/debian-root") <(tree "$work/cpack-root") || true)"
while read -r _ type path; do
  [ "$type" = f ] && [ "$path" != usr/bin/mp3-kalvorin ] || continue
  cmp -s "$work/debian-root/$path" "$work/cpack-root/$path" || fail "$path differs between the two packages"
done < <(tree "$work/debian-root")
echo "the source package builds what CPack builds: $(basename "$deb")"
