#!/usr/bin/env bash
# The engine stands below the window: its library needs no FLTK symbol and
# no g_ui, and none of its sources includes an FLTK or app header. A call
# that reached back up would make the fill need a display again.
set -euo pipefail
lib=${1:?usage: engine_without_fltk.sh LIBENGINE ENGINE_SOURCE_DIR}
src=${2:?usage: engine_without_fltk.sh LIBENGINE ENGINE_SOURCE_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "undefined symbols of $lib"
undefined=$(nm -u -C "$lib")
[ -n "$undefined" ] || fail "nm found no undefined symbol at all in $lib; is it the library?"
upward=$(grep -E '\bFl(_[A-Za-z]|::)|\bfl_[a-z]|\bg_ui\b|\bFillerUi\b' <<<"$undefined" || true)
[ -z "$upward" ] || fail "the engine reaches up into FLTK or the window:
$upward"

echo "includes below $src"
includes=$(grep -nE '#include[[:space:]]*[<"](FL/|filler_ui\.h|window_view\.h|source_target\.h)' "$src"/*.h "$src"/*.cpp || true)
[ -z "$includes" ] || fail "engine sources include FLTK or app headers:
$includes"
echo "the engine needs neither FLTK nor the window"
