#!/usr/bin/env bash
# Cross-builds the platform layer and the FLTK-free engine for Windows with
# mingw-w64 and runs their tests under Wine, on a small tmpfs mapped as drive
# T: (also reachable as the share \\kalvorin\stick), a read-only one as R:,
# and U:, a tmpfs with a second one mounted in its folder "Eingehängt". Where
# the cross compiler, Wine or a tmpfs can't be had it prints "SKIPPED: ..."
# and exits 0; a failing test exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
started=$SECONDS

skip() {
  # CI's set-up installs all of it: there a skip means something broke.
  if [ -n "${CI:-}" ]; then
    echo "FAILED: Windows tests under Wine can't run although CI is set: $*" >&2
    exit 1
  fi
  echo "SKIPPED: Windows tests under Wine: $*"
  exit 0
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  skip "no mingw-w64 cross compiler (apt-get install g++-mingw-w64-x86-64)"
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  skip "no GoogleTest sources in /usr/src/googletest (apt-get install googletest)"
# Debian's wine64 package installs only /usr/lib/wine/wine64; "wine" comes with
# the wine package.
wine=$(command -v wine || command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || skip "no wine (apt-get install wine64)"
wineserver=$(command -v wineserver || command -v wineserver64 || true)
[ -z "$wineserver" ] && [ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64
[ -n "$wineserver" ] || skip "no wineserver (apt-get install wine64)"

# unshare --mount fails where / is no mount point (a chroot not bound onto itself).
why_no_namespace() {
  mountpoint -q / || echo " (/ is not a mount point here)"
}

# The mounts live in a mount namespace of their own and vanish with it. An
# ordinary user keeps the own uid in it, so Wine finds its prefix as usual.
if [ "$(id -u)" -eq 0 ]; then
  ns=(unshare --mount)
else
  ns=(unshare --user --map-current-user --keep-caps --mount)
fi
mkdir -p "$build/drive-t" "$build/drive-r" "$build/drive-u"
probe_error=$("${ns[@]}" mount -t tmpfs -o size=64k tmpfs "$build/drive-t" 2>&1) ||
  skip "no tmpfs can be mounted here: ${ns[*]} mount -t tmpfs failed: $probe_error$(why_no_namespace)"

echo "== cross-building for Windows (mingw-w64) into build-windows/"
cmake -S tests/windows -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi
grep -i "warning" "$build/build.log" || true

echo "== running the Windows tests under Wine ($wine)"
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine writes Unix file names in the locale's character set: without UTF-8
# (a bare CI shell has no LANG) it can't make the umlaut names the tests use.
export LC_ALL=C.UTF-8
export build wine wineserver
status=0
"${ns[@]}" bash -s <<'EOF' || status=$?
set -euo pipefail
mount -t tmpfs -o size=8m tmpfs "$build/drive-t"
mount -t tmpfs -o ro,size=1m tmpfs "$build/drive-r"
mount -t tmpfs -o size=4m tmpfs "$build/drive-u"
mkdir "$build/drive-u/Eingehängt"
mount -t tmpfs -o size=2m tmpfs "$build/drive-u/Eingehängt"
# A server left from an earlier run would see that run's mounts, not these.
"$wineserver" -k 2>/dev/null || true
if [ ! -d "$WINEPREFIX/dosdevices" ]; then
  echo "   making the Wine prefix (once, some seconds)"
  "$wine" wineboot -i >/dev/null 2>&1
fi
# Wine hides every dot-name by itself, Windows does not: with this, a file
# is hidden under Wine only by its attribute, as on Windows.
if ! grep -qs '"ShowDotFiles"="Y"' "$WINEPREFIX/user.reg"; then
  "$wine" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
fi
ln -sfn "$build/drive-t" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$build/drive-r" "$WINEPREFIX/dosdevices/r:"
ln -sfn "$build/drive-u" "$WINEPREFIX/dosdevices/u:"
# Wine maps \\server\share to dosdevices/unc/server/share.
mkdir -p "$WINEPREFIX/dosdevices/unc/kalvorin"
ln -sfn "$build/drive-t" "$WINEPREFIX/dosdevices/unc/kalvorin/stick"
rm -f "$WINEPREFIX/dosdevices/q:"   # the tests need one letter that is not mapped
bytes() { stat -f -c '%S %b' "$1" | awk '{ print $1 * $2 }'; }
export KALVORIN_T_BYTES=$(bytes "$build/drive-t")
export KALVORIN_U_BYTES=$(bytes "$build/drive-u")
export KALVORIN_U_INNER_BYTES=$(bytes "$build/drive-u/Eingehängt")
result=0
"$wine" "$build/test_windows.exe" --gtest_brief=1 || result=$?
"$wine" "$build/manifest_probe.exe" || result=1
"$wineserver" -k 2>/dev/null || true
exit $result
EOF
echo "== Windows tests took $((SECONDS - started)) s"
exit $status
