#!/usr/bin/env bash
# The window's close box during a long fill (the message a window manager
# sends for it; Wine makes it the Windows close): the run is aborted, the
# file being copied finished, the window goes and the program ends with exit
# status 0, leaving fewer copies than files, each whole, numbered from 0000
# without a gap, and no temporary file.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"
[ -x "${CLOSE_WINDOW:-}" ] || fail "no close-window helper (CLOSE_WINDOW)"

mount_drive t 65536
add_small_files "$DRIVE_DIR/Musik/Kurz" 8000 lied
for i in 1 2 3; do add_large_file "$DRIVE_DIR/Musik/Lang/stück$i.mp3" 2048; done
total=$(candidate_count)
mount_drive u 65536
stick=$DRIVE_DIR

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
type_into_field "${AT_TARGET_FIELD[@]}" 'U:\'
click_at "${AT_START[@]}"
wait_until "the first copy" has_copies "$stick"
"$CLOSE_WINDOW" "$MAIN_WIN" || fail "the close-box message could not be sent"
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "closed mid-fill, the program ended with status $EXIT_STATUS"
copied=$(check_copies "$stick" 1)
[ "$copied" -lt "$total" ] || fail "all $total files were copied: the close came too late"
log "ok: the close box mid-fill ended the program with 0, leaving $copied of $total whole copies"
