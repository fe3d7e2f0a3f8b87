#!/usr/bin/env bash
# The manual pages: both sources format without a single groff warning, the
# installed pages are those sources, man renders them without warnings and
# shows the German one under a German locale and the English one otherwise,
# and each lists every status text of the README's status table.
set -euo pipefail
build=${1:?usage: man_pages.sh BUILD_DIR SOURCE_DIR}
source_dir=${2:?usage: man_pages.sh BUILD_DIR SOURCE_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "installing into a scratch root"
DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
man_dir=$work/root/usr/share/man

# The status texts as the README's table gives them (first column, below the
# header row); PFAD, GRUND, N, M and P stand for what the program fills in.
statuses=$(awk '/^### What the status field says/ { table = 1; next }
  table && /^#/ { table = 0 }
  table && /^\| / { print }' "$source_dir/README.md" |
  tail -n +2 | cut -d'|' -f2 | sed 's/^ //; s/ $//')
[ "$(wc -l <<<"$statuses")" -ge 10 ] || fail "found no status table in README.md: $statuses"

# source|installed page|NAME section heading
while IFS='|' read -r source page heading; do
  echo "checking $page"
  warnings=$(groff -k -ww -z -man "$source_dir/packaging/$source" 2>&1) ||
    fail "groff fails on $source: $warnings"
  [ -z "$warnings" ] || fail "groff warns about $source: $warnings"
  cmp -s <(gzip -dc "$man_dir/$page") "$source_dir/packaging/$source" ||
    fail "$page is not packaging/$source"
  gzip -dc "$man_dir/$page" | grep -qx "\.SH \"\?$heading\"\?" || fail "$page has no $heading section"
  whatis=$(lexgrog "$man_dir/$page") || fail "man-db finds no whatis line in $page: $whatis"

  text=$(MANWIDTH=300 LC_ALL=C.UTF-8 man --warnings --nj --nh -E UTF-8 -l "$man_dir/$page" 2>"$work/stderr") ||
    fail "man cannot render $page: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "man warns about $page: $(cat "$work/stderr")"
  lines=$(sed 's/^ *//' <<<"$text")
  while IFS= read -r status; do
    # The fixed text before the first placeholder must open a line; a status
    # without placeholders must be the whole tag.
    prefix=$(sed -E 's/(^|[ (])[A-Z]+([ ,.)%]|$).*/\1/' <<<"$status")
    if [ "$prefix" = "$status" ]; then
      grep -qxF -- "$status" <<<"$lines" || fail "$page does not list the status '$status'"
    else
      grep -q "^$(sed 's/[].[*^$\\/]/\\&/g' <<<"$prefix")" <<<"$lines" ||
        fail "$page does not list the status '$status'"
    fi
  done <<<"$statuses"
done <<'TABLE'
mp3-kalvorin.1|man1/mp3-kalvorin.1.gz|NAME
mp3-kalvorin.de.1|de/man1/mp3-kalvorin.1.gz|BEZEICHNUNG
TABLE

# man picks the page by the locale; a private copy of the German locale
# keeps the check independent of the locales this machine has generated.
mkdir "$work/locale"
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null ||
  [ -d "$work/locale/de_DE.UTF-8" ] || fail "cannot make the de_DE.UTF-8 locale (package locales)"
# LANG|page man must choose
while IFS='|' read -r lang want; do
  got=$(LOCPATH=$work/locale MANPATH=$man_dir LC_ALL= LANGUAGE= LANG=$lang man -w mp3-kalvorin)
  [ "$got" = "$man_dir/$want" ] || fail "under LANG=$lang man shows $got, expected $man_dir/$want"
done <<'TABLE'
de_DE.UTF-8|de/man1/mp3-kalvorin.1.gz
C.UTF-8|man1/mp3-kalvorin.1.gz
TABLE
echo "manual pages ok"
