#!/usr/bin/env bash
# lintian finds no error and no warning in the .deb CPack makes from the
# build tree: what Debian's archive would refuse or query is not there.
set -euo pipefail
build=${1:?usage: lintian.sh BUILD_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# shellcheck source=make_deb.sh
source "$(dirname "$0")/make_deb.sh"
make_deb "$build" "$out"

# lintian refuses to run as root unless told; CI and set-up run as root.
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
echo "running lintian on $(basename "$DEB")"
status=0
lintian "${as_root[@]}" --fail-on error,warning --display-info "$DEB" || status=$?
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit $status)"
echo "lintian ok"
