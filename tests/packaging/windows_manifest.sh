#!/usr/bin/env bash
# The Windows application manifest is well-formed XML and says what the
# program relies on there; the .rc that embeds it names that very file, and
# the icon it embeds holds the sizes Windows asks for.
set -euo pipefail
dir=${1:?usage: windows_manifest.sh PACKAGING_WINDOWS_DIR}
manifest=$dir/mp3-kalvorin.manifest
fail() { echo "FAIL: $*" >&2; exit 1; }

grep -q '^CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST "mp3-kalvorin.manifest"$' "$dir/mp3-kalvorin.rc" ||
  fail "mp3-kalvorin.rc does not embed mp3-kalvorin.manifest as the program's manifest"

# element|text it must hold ("-" for none), by local name, namespaces aside.
table='activeCodePage|UTF-8
longPathAware|true
assemblyIdentity[@name="Microsoft.Windows.Common-Controls"]/@version|6.0.0.0'

if command -v xmllint >/dev/null; then
  xmllint --noout "$manifest" || fail "$manifest is not well-formed XML"
  while IFS='|' read -r path want; do
    step=${path%%[[/]*}
    rest=${path#"$step"}
    got=$(xmllint --xpath "string(//*[local-name()='$step']$rest)" "$manifest")
    [ "$got" = "$want" ] || fail "$path is '$got', expected '$want'"
  done <<<"$table"
else
  python3 - "$manifest" <<'PY' || fail "$manifest is not what the program needs"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def texts(name):
    return [e.text for e in root.iter() if e.tag.split('}')[-1] == name]
assert texts('activeCodePage') == ['UTF-8'], texts('activeCodePage')
assert texts('longPathAware') == ['true'], texts('longPathAware')
controls = [e.get('version') for e in root.iter()
            if e.get('name') == 'Microsoft.Windows.Common-Controls']
assert controls == ['6.0.0.0'], controls
PY
fi
grep -q '^KALVORIN_ICON ICON "mp3-kalvorin.ico"$' "$dir/mp3-kalvorin.rc" ||
  fail "mp3-kalvorin.rc does not embed mp3-kalvorin.ico as the program's icon"
# Title bar 16, task bar 32 and 48, Explorer's large icons 256.
if command -v identify >/dev/null; then
  sizes=$(identify -format '%wx%h ' "$dir/mp3-kalvorin.ico")
  for size in 16x16 32x32 48x48 256x256; do
    case " $sizes" in *" $size "*) ;; *) fail "mp3-kalvorin.ico has no $size image (it has $sizes)" ;; esac
  done
fi
echo "manifest well-formed: UTF-8 code page, long paths, common controls 6; icon of ${sizes:-unchecked sizes}"
