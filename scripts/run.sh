#!/usr/bin/env bash
# Builds the program and starts it. Only what running needs is installed, so
# the build is configured without the tests (they need GoogleTest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --run-only
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)" --target main
exec build/mp3-kalvorin
