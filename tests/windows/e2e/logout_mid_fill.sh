#!/usr/bin/env bash
# A logout ends the Windows session with WM_QUERYENDSESSION and
# WM_ENDSESSION (`wineboot --end-session` sends them as Windows does).
# During a fill it aborts the run as closing the window does: the session's
# end is answered only once the finished copies have their names, so the
# program ends with exit status 0, leaving fewer copies than files, each
# whole, numbered from 0000 without a gap, and no temporary file. At rest the
# program ends as it always did.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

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
timeout "$E2E_WAIT" "$WINE" wineboot --end-session >>"$WORK/program.log" 2>&1 \
    || fail "wineboot --end-session did not end the session"
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "logged out mid-fill, the program ended with status $EXIT_STATUS"
copied=$(check_copies "$stick" 1)
[ "$copied" -lt "$total" ] || fail "all $total files were copied: the logout came too late"
log "logout mid-fill: exit 0 after $copied of $total copies, every one whole and named"

start_program
timeout "$E2E_WAIT" "$WINE" wineboot --end-session >>"$WORK/program.log" 2>&1 \
    || fail "wineboot --end-session did not end the session at rest"
wait_for_exit
log "ok: a logout mid-fill named every finished copy and left no temporary file; at rest it ended the program (status $EXIT_STATUS)"
