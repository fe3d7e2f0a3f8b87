#!/usr/bin/env bash
# debian/copyright is a machine-readable copyright file (DEP-5): a header
# naming the format, Files paragraphs each with Copyright and License, a
# text for every licence named; and it says what LICENSE says: the same
# holder and the same licence text.
set -euo pipefail
source_dir=${1:?usage: copyright.sh SOURCE_DIR}
copyright=$source_dir/debian/copyright
license=$source_dir/LICENSE
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "checking $copyright"
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the first line does not name the copyright format 1.0"
# Every Files paragraph must carry Copyright and License; every licence
# named there needs its text, in a standalone License paragraph.
problems=$(awk '
  function close_paragraph() {
    if (files && (!copyright || !lic)) print "Files: " files " lacks Copyright or License"
    if (!files && lic && text) texts[lic] = 1
    if (files && lic) used[lic] = 1
    files = copyright = lic = text = ""
  }
  /^$/ { close_paragraph(); next }
  /^Files:/ { files = $2 }
  /^Copyright:/ { copyright = 1 }
  /^License:/ { lic = $2 }
  /^ / && lic { text = 1 }
  /^[^ ]/ && !/^[A-Za-z-]+:/ { print "not a field: " $0 }
  END { close_paragraph(); for (l in used) if (!(l in texts)) print "no text for licence " l }
' "$copyright")
[ -z "$problems" ] || fail "$problems"

holder=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qxF "Copyright: $holder" "$copyright" || fail "the holder in LICENSE, '$holder', is not the Copyright field"
short=$(awk '/^Files: \*$/ { on = 1 } /^$/ { on = 0 } on && /^License:/ { print $2 }' "$copyright")
[ -n "$short" ] || fail "no License field for Files: *"
# The licence paragraph's text with DEP-5's indent and " ." undone.
text=$(awk -v name="$short" '$0 == "License: " name { on = 1; next } on && /^ / { print } on && !/^ / { on = 0 }' \
  "$copyright" | sed 's/^ //; s/^\.$//')
# LICENSE's text below its copyright line.
body=$(sed -n '/^Copyright (c) /,$p' "$license" | tail -n +2 | sed '/./,$!d')
[ -n "$body" ] || fail "LICENSE holds no licence text"
[ "$text" = "$body" ] || fail "the $short text differs from LICENSE:
$(diff <(echo "$body") <(echo "$text") || true)"
echo "copyright ok: $short, $holder"
