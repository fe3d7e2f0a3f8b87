#!/usr/bin/env bash
# The README's run command, `bash scripts/run.sh`, on a machine that has
# only what it installs: GoogleTest's files are hidden in a mount namespace
# of its own, and a copy of the source tree is built in a folder of its own
# until the window appears.
# Usage: run_command_without_gtest.sh PROGRAM SOURCE_DIR (PROGRAM only
# places the screenshots beside the build's own).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"
source_dir=$(cd "${2:?usage: run_command_without_gtest.sh PROGRAM SOURCE_DIR}" && pwd)

copy="$WORK/source"
log "copying $source_dir without its build folders and .git"
mkdir "$copy"
(cd "$source_dir" && tar cf - --exclude='./build*' --exclude=./.git .) | tar xf - -C "$copy"

# Folders give way to an empty folder, files to an empty file.
hidden=(/usr/include/gtest /usr/include/gmock /usr/src/googletest /usr/src/gtest
        /usr/lib/*/cmake/GTest /usr/lib/*/libgtest* /usr/lib/*/libgmock*
        /usr/lib/*/pkgconfig/gtest* /usr/lib/*/pkgconfig/gmock*)
mkdir "$WORK/empty-dir"
touch "$WORK/empty-file"
for path in "${hidden[@]}"; do
    [ -e "$path" ] || continue
    if [ -d "$path" ]; then
        mount --bind "$WORK/empty-dir" "$path" || fail "cannot hide $path"
    else
        mount --bind "$WORK/empty-file" "$path" || fail "cannot hide $path"
    fi
done
[ ! -e /usr/include/gtest/gtest.h ] || fail "GoogleTest's header is still there"

log "bash scripts/run.sh, GoogleTest hidden"
mkdir -p "$WORK/home"
(cd "$copy" && HOME="$WORK/home" exec bash scripts/run.sh) >"$WORK/program.log" 2>&1 &
APP_PID=$!
window_or_end() { window_shown '^mp3 Kalvorin$' || process_gone; }
# The build comes first; on a busy machine it may take minutes.
E2E_WAIT=600 wait_until "the build and the window" window_or_end
process_gone && fail "the run command ended before the window appeared"
MAIN_WIN=$(find_window '^mp3 Kalvorin$')
wait_until "the window drawn" window_drawn
shot window
grep -qx 'BUILD_TESTING:BOOL=OFF' "$copy/build/CMakeCache.txt" || fail "the run command configured the tests"
log "ok: the run command builds and starts the program without GoogleTest"
