#!/usr/bin/env bash
# Many people double-click buttons. Two clicks on "los gehts!" (then
# "nochmal") 60, 150 or 450 ms apart are one press: the run copies every
# file. Two clicks a second apart are a start and an abort: fewer copies.
# The fault shim (the second argument) holds each run at its first flush of
# the target folder, so that it is still going when the second click comes,
# however quick the machine; the clicks come from click_twice (the third),
# which has the X server space them, however slow the machine.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"
PROGRAM_PRELOAD=$(helper_at "$2" "fault shim")
CLICK_TWICE=$(helper_at "$3" "click_twice helper")

src="$WORK/Musik"
# More than one group of copies, so that an abort at the first flush leaves some out.
add_small_files "$src/Kurz" 3000 lied
add_large_file "$src/lang.mp3" 300
total=$(candidate_count)
stick="$WORK/stick"
mount_tmpfs "$stick" $(( $(candidate_pages) * 4 * 5 + 1024 ))

arm_hold fsync-dir "$stick/"
start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$src"

# gap in ms | what the second click is
cases="60 double
150 double
450 double
1000 abort"
while read -r gap expected; do
    target="$stick/$gap"
    mkdir "$target"
    type_into_field "${AT_TARGET_FIELD[@]}" "$target"
    mkdir -p "$HOLD_DIR"
    timeout 10 "$CLICK_TWICE" "$MAIN_WIN" "${AT_START[@]}" "$gap"
    wait_held
    # The window breathes while the flush is held: the second click is handled.
    sleep 0.3
    disarm_hold
    wait_for_rest
    shot "after-$gap-ms"
    copied=$(check_copies "$target" 1)
    case $expected in
    double) [ "$copied" -eq "$total" ] \
        || fail "two clicks $gap ms apart aborted the run: $copied of $total copied" ;;
    abort) [ "$copied" -lt "$total" ] \
        || fail "a second click $gap ms after the start did not abort: all $total copied" ;;
    esac
    log "clicks $gap ms apart: $copied of $total copied ($expected)"
done <<<"$cases"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
log "ok: a double click is one press, a click a second later aborts"
