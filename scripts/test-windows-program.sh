#!/usr/bin/env bash
# Builds the Windows program (scripts/build-windows-program.sh) and drives
# mp3-kalvorin.exe under Wine on a private Xvfb as a person would: the
# scripts in tests/windows/e2e/, one after the other, each with tmpfs drives
# of its own inside one mount namespace; then the package and the installer.
# Screenshots land in build-windows-program/artifacts/. Where the cross
# tool chain, Wine, the FLTK source or a tmpfs can't be had it prints
# "SKIPPED: ..." and exits 0 (with CI set it fails instead); a failing test
# exits 1. Names given (window_and_fill installer ...) run those tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${WINDOWS_PROGRAM_BUILD:-$root/build-windows-program}
started=$SECONDS

skip() {
  # CI's set-up installs all of it: there a skip means something broke.
  if [ -n "${CI:-}" ]; then
    echo "FAILED: the Windows program can't be tested although CI is set: $*" >&2
    exit 1
  fi
  echo "SKIPPED: the Windows program under Wine: $*"
  exit 0
}

# Debian's wine64 package installs only /usr/lib/wine/wine64; "wine" comes with
# the wine package.
wine=$(command -v wine || command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || skip "no wine (apt-get install wine64)"
wineserver=$(command -v wineserver || command -v wineserver64 || true)
[ -z "$wineserver" ] && [ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64
[ -n "$wineserver" ] || skip "no wineserver (apt-get install wine64)"
for tool in Xvfb xdotool setxkbmap import xwd xprop; do
  command -v "$tool" >/dev/null || skip "no $tool (bash scripts/setup.sh installs it)"
done
command -v makensis >/dev/null || skip "no makensis (apt-get install nsis)"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
bash scripts/build-windows-program.sh 2>"$errors" || status=$?
cat "$errors" >&2
[ "$status" -eq 2 ] && skip "$(sed -n 's/^MISSING: //p' "$errors")"
[ "$status" -eq 0 ] || exit 1

# The tests' helpers on the Windows side: the clipboard, for the status
# field's text, and a shortcut opened as Explorer opens it.
mingw=(x86_64-w64-mingw32-g++-posix -O2 -Wall -Wextra -static)
"${mingw[@]}" -o "$build/clipboard_text.exe" tests/windows/e2e/clipboard_text.cpp
"${mingw[@]}" -municode -o "$build/start_link.exe" tests/windows/e2e/start_link.cpp -lole32 -luuid
# And on the X side the close box's message, which no window manager sends
# here, and two clicks the X server spaces.
g++ -O2 -Wall -Wextra -o "$build/close_window" tests/e2e/close_window.cpp -lX11
g++ -O2 -Wall -Wextra -o "$build/click_twice" tests/e2e/click_twice.cpp -lX11 -ldl

if [ "$(id -u)" -eq 0 ]; then
  ns=(unshare --mount)
else
  ns=(unshare --user --map-current-user --keep-caps --mount)
fi
probe=$(mktemp -d)
probe_error=$("${ns[@]}" mount -t tmpfs -o size=64k tmpfs "$probe" 2>&1) || {
  rmdir "$probe"
  # unshare --mount fails where / is no mount point (a chroot not bound onto itself).
  mountpoint -q / || probe_error+=" (/ is not a mount point here)"
  skip "no tmpfs can be mounted here: ${ns[*]} mount -t tmpfs failed: $probe_error"
}
rmdir "$probe"

export WINE=$wine WINESERVER=$wineserver WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
# No menu entries, icons or file types of Wine's making in anybody's home:
# Wine's desktop integration stays off, and its home is a folder of the build.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" HOME=$build/wine-home
export CLIPBOARD_TEXT=$build/clipboard_text.exe START_LINK=$build/start_link.exe
export CLOSE_WINDOW=$build/close_window CLICK_TWICE=$build/click_twice
export ARTIFACTS_DIR=$build/artifacts E2E_PRIVATE_MOUNTS=1
# Wine writes Unix file names in the locale's character set: without UTF-8
# (a bare CI shell has no LANG) it can't make the umlaut names the tests use.
export LC_ALL=C.UTF-8
mkdir -p "$HOME"
if [ ! -d "$WINEPREFIX/dosdevices" ]; then
  echo "== making the Wine prefix (once, some seconds)"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wineserver" -w
fi

echo "== the Windows program under Wine"
failed=()
for test in tests/windows/e2e/*.sh; do
  name=$(basename "$test" .sh)
  [ "$name" = lib ] && continue
  [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name" && continue
  if "${ns[@]}" bash "$test" "$build/mp3-kalvorin.exe"; then
    :
  else
    failed+=("$name")
  fi
done
echo "== the Windows program's tests took $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
