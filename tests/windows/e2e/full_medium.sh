#!/usr/bin/env bash
# A small medium, drive S:, runs full: once no more file keeps the minimum
# (the default 10 %) free, the status reads "Zielmedium voll." while the rest
# of the list drains; at rest it reads "Fertig! ..., Zielmedium voll.", the
# copies are all whole and numbered without a gap, no partial or temporary
# file is left, and S: has the minimum free, not less.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

mount_drive t 65536
add_small_files "$DRIVE_DIR/Musik/Kurz" 6000 lied
for i in 1 2 3 4 5 6 7 8; do add_large_file "$DRIVE_DIR/Musik/Lang/stück$i.mp3" 150; done
total=$(candidate_count)
mount_drive s 2048
stick=$DRIVE_DIR

free_percent() { stat -f -c '%a %b' "$stick" | awk '{ print int($1 * 100 / $2) }'; }
near_minimum() { [ "$(free_percent)" -le 11 ]; }
# The drain takes candidates off without opening them, a few microseconds
# each: by the time the field is read the run may be over already, and its
# end line then says why it ended.
full_shown() {
    status=$(status_text) || return 1
    case "$status" in
    "Zielmedium voll." | "Fertig! "*", Zielmedium voll.") ;;
    *) return 1 ;;
    esac
}

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
type_into_field "${AT_TARGET_FIELD[@]}" 'S:\'
click_at "${AT_START[@]}"
wait_until "S: near the minimum of 10 %" near_minimum
wait_until "\"Zielmedium voll.\" with S: at the minimum" full_shown
shot full
wait_for_end
shot done
copied=$(check_copies "$stick" 1)
[ "$copied" -lt "$total" ] || fail "all $total files fit on S:; it never ran full"
expect_end "$copied" "Zielmedium voll"
[ "$(free_percent)" -ge 10 ] || fail "the fill took S: below the minimum: $(free_percent) % free"
log "ok: \"$status\" once S: ran full; $copied of $total whole copies on S:, $(free_percent) % free, $END_STATUS"
