#!/usr/bin/env bash
# The whole journey: two sources (one with umlauts) added through the chooser,
# the target chosen with "...", a minimum typed, "los gehts!" and the run to
# its end; then Escape at rest ends the program with 0. The target holds
# complete copies of every candidate and of nothing else, numbered without a
# gap (from 10000 on with five digits). (Closing during a run aborts it:
# close_during_fill.sh.)
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"

lieder="$WORK/Musik/Lieder für Ärger"
pop="$WORK/Musik/Pop"
# Enough files that the run is seen going.
add_small_files "$lieder/CD 1" 3000 "Grüße "
add_small_files "$lieder/CD 2" 3000 lied
add_large_file "$lieder/Langes Stück.mp3" 300
add_small_files "$pop" 6000 pop
add_large_file "$pop/Neu/mix.mp3" 200
add_large_file "$pop/Neu/ende.mp3" 64
add_excluded_file "$lieder/.versteckt.mp3"
add_excluded_file "$lieder/.Vorschau/bild.mp3"
add_excluded_file "$pop/Neu/.alt/tief/alt.mp3"
add_excluded_file "$WORK/Musik/nicht gewählt.mp3"
total=$(candidate_count)

# The stick is sized so that all copies leave it about 6 % free: the typed
# minimum of 3 lets every one through, the default 10 would not.
stick="$WORK/stick"
mount_tmpfs "$stick" $(( ($(candidate_pages) * 100 / 94 + 1) * 4 ))

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$lieder"
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$pop"
choose_directory "${AT_CHOOSE_TARGET[@]}" '^Zielverzeichnis' "$stick"
type_into_field "${AT_MIN_FREE[@]}" 3
shot ready

click_at "${AT_START[@]}"
wait_until "the first copy" has_copies "$stick"
shot running
wait_for_rest
shot done

copied=$(check_copies "$stick" 1)
[ "$copied" -eq "$total" ] \
    || fail "$copied of $total candidates were copied (the typed minimum of 3 lets all through, 10 would not)"

# At rest, Escape closes the window and the program ends.
press_in_main Escape
wait_until "the window to hide" window_gone '^mp3 Kalvorin$'
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
log "ok: all $total copied, numbered without a gap; Escape at rest ended the program with 0"
