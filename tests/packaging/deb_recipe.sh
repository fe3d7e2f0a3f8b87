#!/usr/bin/env bash
# The README's recipe for the .deb, line by line as it stands there, in a
# fresh build folder of a copy of the source tree, with GoogleTest's files
# hidden as on a machine that has only what scripts/run.sh installs: it
# makes the very file its install line names, with the program inside.
# Exits 77 (skipped) where no private mount namespace can be had.
set -euo pipefail
source_dir=$(cd "${1:?usage: deb_recipe.sh SOURCE_DIR}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${DEB_RECIPE_PRIVATE_MOUNTS:-}" ]; then
  export DEB_RECIPE_PRIVATE_MOUNTS=1
  why=""
  for how in "unshare --mount" "unshare --user --map-root-user --mount"; do
    [ "$how" = "unshare --mount" ] && [ "$(id -u)" -ne 0 ] && continue
    why+="$how: $($how true 2>&1) " && exec $how -- bash "$0" "$@"
  done
  mountpoint -q / || why+="(/ is not a mount point here)"
  [ -z "${CI:-}" ] || fail "CI is set, and no private mount namespace can be had here: $why"
  echo "SKIP: no private mount namespace here to hide GoogleTest: $why"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Folders give way to an empty folder, files to an empty file.
mkdir "$work/empty-dir"
touch "$work/empty-file"
for path in /usr/include/gtest /usr/include/gmock /usr/src/googletest /usr/src/gtest \
    /usr/lib/*/cmake/GTest /usr/lib/*/libgtest* /usr/lib/*/libgmock* \
    /usr/lib/*/pkgconfig/gtest* /usr/lib/*/pkgconfig/gmock*; do
  [ -e "$path" ] || continue
  if [ -d "$path" ]; then
    mount --bind "$work/empty-dir" "$path" || fail "cannot hide $path"
  else
    mount --bind "$work/empty-file" "$path" || fail "cannot hide $path"
  fi
done
[ ! -e /usr/include/gtest/gtest.h ] || fail "GoogleTest's header is still there"

# The first code block of the README's section on the Debian package.
recipe=$(awk '/^### As a Debian package/ { on = 1; next } on && /^#/ { exit }
  on && /^    / { sub(/^    /, ""); print; code = 1; next } code && /[^ ]/ { exit }' "$source_dir/README.md")
[ "$(wc -l <<<"$recipe")" -eq 3 ] || fail "the README's recipe is not three lines: $recipe"
install_line=$(tail -n1 <<<"$recipe")
[[ $install_line =~ apt\ install\ \./([^ \']+\.deb) ]] || fail "no apt install line: $install_line"
deb=${BASH_REMATCH[1]}
[ "$deb" = "build/mp3-kalvorin_$(sed -n 's/^project(mp3kalvorin VERSION \([0-9.]*\).*/\1/p' \
  "$source_dir/CMakeLists.txt")_$(dpkg --print-architecture).deb" ] ||
  fail "the install line names $deb, not the package of this version and machine"

copy=$work/source
mkdir "$copy"
(cd "$source_dir" && tar cf - --exclude='./build*' --exclude=./.git --exclude=./debian/.debhelper .) |
  tar xf - -C "$copy"
while IFS= read -r line; do
  echo "\$ $line"
  (cd "$copy" && bash -c "$line") >"$work/step.log" 2>&1 || fail "'$line' failed: $(tail -n 30 "$work/step.log")"
done < <(head -n 2 <<<"$recipe")
[ -f "$copy/$deb" ] || fail "the recipe made no $deb: $(ls "$copy/build"/*.deb 2>/dev/null)"
listing=$(dpkg-deb -c "$copy/$deb")
grep -q ' \./usr/bin/mp3-kalvorin$' <<<"$listing" || fail "$deb holds no /usr/bin/mp3-kalvorin: $listing"
echo "the README's recipe makes $deb without GoogleTest"
