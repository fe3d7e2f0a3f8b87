#!/usr/bin/env bash
# A long fill from T: onto U: is seen going: mid-fill the status reads
# "wird kopiert, ...", the progress bar is up and "Quelle" and "Ziel" show
# the pass's paths with '\'; "Abbruch" then stops it.
# At rest the status reads "Fertig! N Dateien kopiert (...), abgebrochen.", the
# target holds those N copies, fewer than
# there are files, each whole, numbered from 0000 without a gap, and no
# temporary file.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

mount_drive t 65536
add_small_files "$DRIVE_DIR/Sammlung/Teil 1" 5000 eins
add_small_files "$DRIVE_DIR/Sammlung/Teil 2" 5000 zwei
add_large_file "$DRIVE_DIR/Sammlung/groß.mp3" 1024
total=$(candidate_count)
mount_drive u 65536
stick=$DRIVE_DIR

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Sammlung'
type_into_field "${AT_TARGET_FIELD[@]}" 'U:\'
started=$SECONDS
click_at "${AT_START[@]}"
wait_until "the first copy" has_copies "$stick"
log "first copy after $((SECONDS - started)) s"
shot mid-fill
status=$(status_text) || fail "the status field could not be read"
case $status in
"wird kopiert, "*" von $total, Restkapazität auf Zielmedium: "*%) ;;
*) fail "mid-fill the status reads '$status'" ;;
esac
window_at_rest && fail "mid-fill the progress bar is not shown"
# The two paths of the pass, spelled as Windows spells them.
source_shown=$(copied_text "$MAIN_WIN" 400 307) || fail "\"Quelle\" could not be read"
target_shown=$(copied_text "$MAIN_WIN" 400 337) || fail "\"Ziel\" could not be read"
[[ $source_shown == 'T:\Sammlung\'* && $source_shown != */* ]] || fail "mid-fill \"Quelle\" reads '$source_shown'"
[[ $target_shown == 'U:\'[0-9]* && $target_shown != */* ]] || fail "mid-fill \"Ziel\" reads '$target_shown'"
click_at "${AT_START[@]}"
wait_for_end
shot aborted
log "at rest after $((SECONDS - started)) s"
copied=$(check_copies "$stick" 1)
[ "$copied" -lt "$total" ] || fail "all $total files were copied: \"Abbruch\" came too late"
expect_end "$copied" abgebrochen
log "ok: mid-fill \"$status\"; Abbruch left $copied of $total whole copies: $END_STATUS"
