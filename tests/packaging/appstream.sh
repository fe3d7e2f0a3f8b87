#!/usr/bin/env bash
# The AppStream metadata passes appstreamcli's strict validation, is named
# and launched by the desktop entry's id, speaks English and German, shows a
# screenshot the repository holds, and its newest release is the project's
# version on the date CHANGELOG gives it.
set -euo pipefail
source_dir=${1:?usage: appstream.sh SOURCE_DIR VERSION}
version=${2:?usage: appstream.sh SOURCE_DIR VERSION}
fail() { echo "FAIL: $*" >&2; exit 1; }

metainfo=("$source_dir"/packaging/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] ||
  fail "expected one metainfo file in packaging/, found: ${metainfo[*]}"
metainfo=${metainfo[0]}
id=$(basename "$metainfo" .metainfo.xml)
echo "validating $metainfo"
# --no-net: the URLs point at the project's public pages, which a build
# machine need not reach.
report=$(appstreamcli validate --strict --no-net "$metainfo" 2>&1) ||
  fail "appstreamcli rejects the metadata: $report"

[ -f "$source_dir/packaging/$id.desktop" ] || fail "no desktop entry packaging/$id.desktop"
release_date=$(sed -n -E 's/^[0-9][^ ]* \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' \
  "$source_dir/CHANGELOG" | head -n1)
[ -n "$release_date" ] || fail "CHANGELOG has no release line"

# XPath|expected value
while IFS='|' read -r xpath want; do
  got=$(xmllint --xpath "$xpath" "$metainfo")
  [ "$got" = "$want" ] || fail "$xpath is '$got', expected '$want'"
done <<TABLE
string(/component/id)|$id
string(/component/@type)|desktop-application
string(/component/launchable[@type="desktop-id"])|$id.desktop
count(/component/summary[not(@xml:lang)])|1
count(/component/summary[@xml:lang="de"])|1
count(/component/description/p[not(@xml:lang)]) > 0|true
count(/component/description/p[not(@xml:lang)]) = count(/component/description/p[@xml:lang="de"])|true
string(/component/content_rating/@type)|oars-1.1
string(/component/provides/binary)|mp3-kalvorin
string(/component/releases/release[1]/@version)|$version
string(/component/releases/release[1]/@date)|$release_date
TABLE

# The screenshot is the repository's own picture, published from its main branch.
url=$(xmllint --xpath 'string(/component/screenshots/screenshot[@type="default"]/image)' "$metainfo")
[[ $url =~ ^https://[^/]+/[^/]+/[^/]+/main/(.+)$ ]] || fail "screenshot URL '$url' is not a file of the main branch"
[ -f "$source_dir/${BASH_REMATCH[1]}" ] || fail "the screenshot ${BASH_REMATCH[1]} is not in the repository"
echo "AppStream metadata ok: $id"
