#!/usr/bin/env bash
# "Abbruch" during a long fill stops the copying, leaving complete copies
# numbered from 0000 without a gap; pressed a second time while the run
# ends (its last flush of the target folder), it starts no new run once the
# run is over. "nochmal" into a freshly typed target then copies every
# candidate again, numbered from 0000. The moments of the two presses are
# caught exactly by holding the program at its flushes (the fault shim,
# the second argument).
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"
PROGRAM_PRELOAD=$(helper_at "$2" "fault shim")

src="$WORK/Sammlung"
# Enough files that the fill is still going when the press arrives.
add_small_files "$src/Teil 1" 15000 eins
add_small_files "$src/Teil 2" 15000 zwei
add_large_file "$src/Teil 2/groß.mp3" 1024
add_large_file "$src/lang.mp3" 700
total=$(candidate_count)

stick="$WORK/stick"
mount_tmpfs "$stick" $(( $(candidate_pages) * 4 * 3 ))
mkdir "$stick/erster" "$stick/zweiter"

arm_hold fsync-dir "$stick/erster"
start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$src"
choose_directory "${AT_CHOOSE_TARGET[@]}" '^Zielverzeichnis' "$stick/erster"
shot at-rest

click_at "${AT_START[@]}"
# The first group of copies waits for its flush: "Abbruch" now, handled at
# the next pass; not within half a second of the start, which would be the
# second half of a double click.
wait_held
sleep 0.6
click_at "${AT_START[@]}"
sleep 0.2
release_hold
# What was finished gets its names (a flush after syncfs); the flush after
# the last rename is the run's ending. "Abbruch" pressed again then, as an
# impatient user does, waits in the queue: it must not start another run
# into the same target once this one is over.
while wait_held; [[ "$(held_after)" == syncfs* ]]; do
    release_hold
done
# Every copy of the run has its name now.
at_end=$(copies_in "$stick/erster")
click_at "${AT_START[@]}"
sleep 0.2
disarm_hold
wait_for_rest
shot aborted
sleep 1
window_at_rest || fail "a run started again after \"Abbruch\" was pressed twice"
[ "$(copies_in "$stick/erster")" -eq "$at_end" ] \
    || fail "the second press of \"Abbruch\" started another run into the same target"

aborted=$(check_copies "$stick/erster" 1)
[ "$aborted" -lt "$total" ] \
    || fail "all $total files were copied: the run was over before \"Abbruch\" landed"

type_into_field "${AT_TARGET_FIELD[@]}" "$stick/zweiter"
click_at "${AT_START[@]}"
wait_until "the first copy of the second run" has_copies "$stick/zweiter"
shot running
wait_for_rest
shot again

again=$(check_copies "$stick/zweiter" 1)
[ "$again" -eq "$total" ] || fail "the second run copied $again of $total files"
[ "$(copies_in "$stick/erster")" -eq "$aborted" ] || fail "the second run wrote into the first target"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
log "ok: aborted after $aborted of $total copies; the second run copied all $total from 0000, exit 0"
