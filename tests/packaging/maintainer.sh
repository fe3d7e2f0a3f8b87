#!/usr/bin/env bash
# The maintainer is set in one place and -DCPACK_DEBIAN_PACKAGE_MAINTAINER
# overrides it: the value reaches CPack's Maintainer field and signs the
# changelog, and changing it on an existing build tree signs it anew.
set -euo pipefail
source_dir=${1:?usage: maintainer.sh SOURCE_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

# One build tree, configured again for each maintainer in turn.
while IFS= read -r maintainer; do
  echo "configuring with maintainer '$maintainer'"
  cmake -S "$source_dir" -B "$build" -DBUILD_TESTING=OFF \
    "-DCPACK_DEBIAN_PACKAGE_MAINTAINER=$maintainer" >/dev/null
  cmake --build "$build" --target packaging_files >/dev/null
  grep -qxF "set(CPACK_DEBIAN_PACKAGE_MAINTAINER \"$maintainer\")" "$build/CPackConfig.cmake" ||
    fail "CPack's maintainer is $(grep MAINTAINER "$build/CPackConfig.cmake"), not '$maintainer'"
  gzip -dc "$build/packaging/changelog.gz" >"$build/changelog"
  signed=$(dpkg-parsechangelog -l "$build/changelog" -S Maintainer)
  [ "$signed" = "$maintainer" ] || fail "the changelog is signed by '$signed', not '$maintainer'"
done <<'MAINTAINERS'
Other Packager <other@example.org>
Third Team <team@example.net>
MAINTAINERS
echo "maintainer override ok"
