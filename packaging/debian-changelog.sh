#!/usr/bin/env bash
# Writes Debian's changelog.gz from the project's plain CHANGELOG: each
# "VERSION (YYYY-MM-DD)" release with its "- " items becomes one entry signed
# by the package's maintainer. gzip -9n: lintian wants the best compression,
# and without name and time stamp the file is the same on every build.
set -euo pipefail
src=${1:?usage: debian-changelog.sh CHANGELOG PACKAGE MAINTAINER OUTPUT.gz}
package=${2:?} maintainer=${3:?} out=${4:?}
echo "writing $out from $src"
fail() { echo "$src: $*" >&2; exit 1; }

version=""
date=""
sign() { printf '\n -- %s  %s\n' "$maintainer" "$(date -u -R -d "$date")"; }
entries=$(
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^([0-9][^ ]*)\ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$ ]]; then
      [ -z "$version" ] || { sign; echo; }
      version=${BASH_REMATCH[1]}
      date=${BASH_REMATCH[2]}
      printf '%s (%s) unstable; urgency=medium\n\n' "$package" "$version"
    elif [ -z "$version" ] || [ -z "$line" ]; then
      continue  # the file's own preamble, or a blank line between releases
    elif [[ $line == "- "* ]]; then
      printf '  * %s\n' "${line#- }"
    elif [[ $line == "  "* ]]; then
      printf '    %s\n' "${line#  }"
    else
      fail "neither a release, a change nor its continuation: $line"
    fi
  done <"$src"
  [ -n "$version" ] || fail "no release line"
  sign
)
printf '%s\n' "$entries" | gzip -9n >"$out.tmp"
mv "$out.tmp" "$out"
