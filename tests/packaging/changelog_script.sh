#!/usr/bin/env bash
# debian-changelog.sh turns the plain CHANGELOG into a changelog dpkg reads:
# every release an entry with its version, date and changes, signed by the
# maintainer; text it cannot place is refused, and the same input always
# gives the same bytes, compressed as lintian wants.
set -euo pipefail
script=${1:?usage: changelog_script.sh PACKAGING_DIR}/debian-changelog.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
maintainer="Test Team <team@example.org>"

# case|CHANGELOG text (printf %b)|version:date:number of change lines, newest first; or "refused"
while IFS='|' read -r name text want; do
  echo "case: $name"
  printf '%b' "$text" >"$work/CHANGELOG"
  rm -f "$work/changelog.gz"
  if ! bash "$script" "$work/CHANGELOG" pkg "$maintainer" "$work/changelog.gz" >/dev/null 2>"$work/err"; then
    [ "$want" = refused ] || fail "$name: refused: $(cat "$work/err")"
    [ ! -e "$work/changelog.gz" ] || fail "$name: refused, yet left a changelog.gz"
    continue
  fi
  [ "$want" != refused ] || fail "$name: accepted text it should refuse"
  file "$work/changelog.gz" | grep -q 'max compression' || fail "$name: not gzip -9: $(file "$work/changelog.gz")"
  gzip -dc "$work/changelog.gz" >"$work/changelog"
  got=$(dpkg-parsechangelog -l "$work/changelog" --all --format rfc822 2>"$work/err" |
    awk -F': ' '/^Version:/ { v = $2 } /^Timestamp:/ { t = $2 }
      /^Maintainer:/ { m = $2 } /^   [*] / || /^     / { n++ }
      /^$/ && v { print v ":" t ":" n ":" m; v = ""; n = 0 }
      END { if (v) print v ":" t ":" n ":" m }')
  [ ! -s "$work/err" ] || fail "$name: dpkg-parsechangelog complains: $(cat "$work/err")"
  expected=""
  for entry in $want; do
    IFS=: read -r version date lines <<<"$entry"
    expected+="$version:$(date -u -d "$date" +%s):$lines:$maintainer"$'\n'
  done
  [ "$got" = "${expected%$'\n'}" ] || fail "$name: entries are
$got
expected
${expected%$'\n'}"
  cp "$work/changelog.gz" "$work/first.gz"
  bash "$script" "$work/CHANGELOG" pkg "$maintainer" "$work/changelog.gz" >/dev/null
  cmp -s "$work/first.gz" "$work/changelog.gz" || fail "$name: a second run gives other bytes"
done <<'TABLE'
one release|1.0.0 (2026-12-18)\n- First release.\n|1.0.0:2026-12-18:1
preamble skipped|Our changes.\nNewest first.\n\n2.1 (2027-03-01)\n- One.\n- Two.\n|2.1:2027-03-01:2
continued changes|1.1.0 (2027-01-05)\n- A change that\n  goes on here\n  and here.\n\n1.0.0 (2026-12-18)\n- First.\n|1.1.0:2027-01-05:3 1.0.0:2026-12-18:1
no final newline|1.0.0 (2026-12-18)\n- First.|1.0.0:2026-12-18:1
no release|Just some notes.\n- not under a release\n|refused
stray line|1.0.0 (2026-12-18)\n- First.\nnot indented\n|refused
bad date|1.0.0 (18.12.2026)\n- First.\n|refused
TABLE
echo "changelog script ok"
