#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64: FLTK for mingw first (once
# per build folder), then build-windows-program/mp3-kalvorin.exe, statically
# linked, and the portable package mp3-kalvorin-windows.zip beside it; with
# makensis at hand also the installer mp3-kalvorin-setup.exe.
#
#   bash scripts/build-windows-program.sh [FLTK]
#
# FLTK is FLTK 1.3's source, as a tarball or an unpacked tree; without it the
# script takes ../shared/vendor/fltk-1.3.8-source.tar.gz (beside the project),
# and failing that an FLTK for mingw that CMake finds (FLTK_DIR or
# CMAKE_PREFIX_PATH in the environment, as MSYS2's mingw-w64-x86_64-fltk
# gives). FLTK is built inside the build folder and never copied into the
# project. Exits 2, naming what is missing, when a tool or FLTK can't be had.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${WINDOWS_PROGRAM_BUILD:-$root/build-windows-program}
fltk=${1:-${FLTK_SOURCE:-}}
[ -n "$fltk" ] || fltk=$root/../shared/vendor/fltk-1.3.8-source.tar.gz
started=$SECONDS

missing() {
  echo "MISSING: $*" >&2
  exit 2
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  missing "no mingw-w64 cross compiler (apt-get install g++-mingw-w64-x86-64)"
command -v x86_64-w64-mingw32-windres >/dev/null ||
  missing "no windres for mingw-w64 (apt-get install binutils-mingw-w64-x86-64)"

mkdir -p "$build"
jobs=$(nproc)
toolchain=$root/cmake/mingw-w64.cmake
fltk_args=()

# FLTK: a tarball is unpacked once; a source tree is built from where it is.
# Another source than last time starts FLTK's build afresh.
if [ -f "$fltk" ] || [ -d "$fltk" ]; then
  fltk=$(cd "$(dirname "$fltk")" && pwd)/$(basename "$fltk")
  stamp=$build/fltk-source.from
  if [ "$(cat "$stamp" 2>/dev/null)" != "$fltk" ]; then
    rm -rf "$build/fltk-source" "$build/fltk-build"
    echo "$fltk" >"$stamp"
  fi
  fltk_source=$fltk
  if [ -f "$fltk" ]; then
    fltk_source=$build/fltk-source
    if [ ! -d "$fltk_source" ]; then
      # Unpacked beside it first: a stopped unpack leaves no half tree.
      echo "== unpacking FLTK from $fltk"
      rm -rf "$fltk_source.part"
      mkdir -p "$fltk_source.part"
      tar -xzf "$fltk" -C "$fltk_source.part" --strip-components=1
      mv "$fltk_source.part" "$fltk_source"
    fi
  fi
  [ -f "$fltk_source/FL/Fl.H" ] || missing "no FLTK source in $fltk"
  if [ ! -f "$build/fltk-build/CMakeCache.txt" ]; then
    echo "== configuring FLTK for mingw-w64"
    # Only what the window needs: no OpenGL, no demos; the image libraries
    # FLTK bundles rather than any the cross root may lack.
    cmake -S "$fltk_source" -B "$build/fltk-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DOPTION_USE_GL=OFF -DFLTK_BUILD_TEST=OFF \
      -DFLTK_BUILD_EXAMPLES=OFF -DOPTION_USE_SYSTEM_LIBJPEG=OFF \
      -DOPTION_USE_SYSTEM_LIBPNG=OFF -DOPTION_USE_SYSTEM_ZLIB=OFF \
      -DOPTION_BUILD_HTML_DOCUMENTATION=OFF -DOPTION_BUILD_PDF_DOCUMENTATION=OFF \
      >"$build/fltk-configure.log" 2>&1 || { cat "$build/fltk-configure.log"; exit 1; }
  fi
  echo "== FLTK for mingw-w64 into ${build#$root/}/fltk-build/ (built once; the first time takes a minute or two)"
  # The window needs libfltk alone; its build tree serves as FLTK_DIR.
  cmake --build "$build/fltk-build" --target fltk -j "$jobs" >"$build/fltk-build.log" 2>&1 ||
    { tail -n 60 "$build/fltk-build.log"; exit 1; }
  fltk_args=(-DFLTK_DIR="$build/fltk-build")
  fltk_licence=$fltk_source/COPYING
elif [ -n "${1:-}${FLTK_SOURCE:-}" ]; then
  missing "no FLTK source at $fltk"
else
  echo "== no FLTK source at $fltk: asking CMake for an FLTK for mingw"
  fltk_licence=
fi

echo "== building the program for Windows into ${build#$root/}/"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF "${fltk_args[@]}" ${fltk_licence:+-DFLTK_LICENCE="$fltk_licence"} \
  >"$build/configure.log" 2>&1 || {
  grep -q 'provided by "FLTK"' "$build/configure.log" &&
    missing "no FLTK: neither its source at $fltk nor an FLTK for mingw that CMake finds"
  cat "$build/configure.log"
  exit 1
}
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
grep -i "warning" "$build/build.log" || true
for output in mp3-kalvorin.exe mp3-kalvorin-windows.zip mp3-kalvorin-setup.exe; do
  [ -f "$build/$output" ] && echo "   ${build#$root/}/$output"
done
echo "== the Windows program built in $((SECONDS - started)) s"
