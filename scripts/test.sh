#!/usr/bin/env bash
# Builds everything twice (plain, and with ASan+UBSan) and runs every test
# under one private Xvfb; then the Windows side under Wine, the platform layer
# and the whole program. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# CI's own machine holds far more than a fresh Debian 12: there the suite
# runs once, inside a bare root, where a missing install step shows.
if [ -n "${CI:-}" ] && [ -z "${KALVORIN_BARE_ROOT:-}" ]; then
  echo "== CI: every test, on a bare Debian 12 (scripts/test-bare-debian.sh)"
  exec bash scripts/test-bare-debian.sh
fi
bash scripts/setup.sh

jobs=$(nproc)
echo "== building (plain and sanitized)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-asan -j "$jobs"

echo "== starting Xvfb"
source scripts/xvfb.sh
start_xvfb

status=0
echo "== tests, plain build"
ctest --test-dir build -j "$jobs" --output-on-failure || status=1
echo "== tests, ASan+UBSan build"
ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
echo "== Windows platform layer under Wine"
bash scripts/test-windows.sh || status=1
echo "== the Windows program (FLTK for mingw) under Wine"
bash scripts/test-windows-program.sh || status=1
exit $status
