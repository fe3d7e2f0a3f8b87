#!/usr/bin/env bash
# cmake --install with prefix /usr and the .deb put the same files in place,
# with the same modes and, apart from the program the package strips, the
# same bytes: whoever installs by hand gets what the package user gets.
set -euo pipefail
build=${1:?usage: install_matches_deb.sh BUILD_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "installing $build into a scratch root"
DESTDIR=$work/installed cmake --install "$build" --prefix /usr >/dev/null
# shellcheck source=make_deb.sh
source "$(dirname "$0")/make_deb.sh"
make_deb "$build" "$work/deb"
dpkg-deb -x "$DEB" "$work/packaged"

# One line a file or link: mode, type and path relative to the root.
tree() { (cd "$1" && find . ! -type d -printf '%m %y %P\n' | LC_ALL=C sort); }
installed=$(tree "$work/installed")
packaged=$(tree "$work/packaged")
[ -n "$installed" ] || fail "cmake --install installed nothing"
[ "$installed" = "$packaged" ] || fail "cmake --install and the .deb differ (< install, > .deb):
$(diff <(echo "$installed") <(echo "$packaged") || true)"

while read -r _ _ path; do
  a=$work/installed/$path b=$work/packaged/$path
  if [ "$path" = usr/bin/mp3-kalvorin ]; then
    strip -o "$work/stripped" "$a"
    a=$work/stripped
  fi
  cmp -s "$a" "$b" || fail "$path differs between cmake --install and the .deb"
done <<<"$installed"
echo "install tree and package agree: $(wc -l <<<"$installed") files"
