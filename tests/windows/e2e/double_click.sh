#!/usr/bin/env bash
# A double click on "los gehts!" (then "nochmal") is one press under Wine
# too, where Windows makes the second click a double-click message: clicks
# 60 and 450 ms apart copy every file; a second click a second and a half
# after the first aborts the run.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

mount_drive t 65536
# Under Wine some hundred files a second: the run lasts well past the clicks.
add_small_files "$DRIVE_DIR/Musik" 2500 lied
total=$(candidate_count)

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
type_into_field "${AT_MIN_FREE[@]}" 0
# gap in ms | what the second click is
cases="60 double
450 double
1500 abort"
while read -r gap expected; do
    mkdir "$DRIVE_DIR/Ziel$gap"
    type_into_field "${AT_TARGET_FIELD[@]}" "T:\\Ziel$gap"
    timeout 10 "$CLICK_TWICE" "$MAIN_WIN" "${AT_START[@]}" "$gap"
    wait_for_end
    copied=$(check_copies "$DRIVE_DIR/Ziel$gap" 1)
    case $expected in
    double) expect_end "$total" "alle Dateien bearbeitet" ;;
    abort)
        [ "$copied" -lt "$total" ] || fail "a second click $gap ms after the start did not abort"
        expect_end "$copied" abgebrochen ;;
    esac
    log "clicks $gap ms apart: $END_STATUS"
    sleep 0.6
done <<<"$cases"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS after Escape"
log "ok: a double click is one press, a click 1.5 s later aborts"
