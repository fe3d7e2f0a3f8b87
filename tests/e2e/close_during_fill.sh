#!/usr/bin/env bash
# Closing the window during a fill aborts the run, first with Escape, then
# in a second start with the window's close box (the message a window
# manager sends for it). Each time the file being copied is finished (a big
# one given up), the rest of the list drains, the window goes and the program exits with 0;
# the target holds complete copies only, numbered from 0000 without a gap,
# fewer than all, and no temporary file.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"
CLOSE_WINDOW=$(helper_at "$2" "close-window helper")

src="$WORK/Musik"
# Enough files that the fill is still going when the close arrives, and
# large ones, several copy chunks each, that may be the one being copied.
add_small_files "$src/Kurz" 20000 lied
for i in 1 2 3 4 5 6; do add_large_file "$src/Lang/stück$i.mp3" 2048; done
total=$(candidate_count)

stick="$WORK/stick"
mount_tmpfs "$stick" $(( $(candidate_pages) * 4 * 3 ))

close_mid_fill() { # HOW TARGET
    local how=$1 target=$2 copied
    start_fill_until_first_copy "$src" "$target"
    case $how in
    escape) press_in_main Escape ;;
    close-box) "$CLOSE_WINDOW" "$MAIN_WIN" || fail "the close-box message could not be sent" ;;
    esac
    wait_for_exit
    [ "$EXIT_STATUS" -eq 0 ] || fail "$how: the program ended with status $EXIT_STATUS"
    copied=$(check_copies "$target" 1)
    [ "$copied" -lt "$total" ] \
        || fail "$how: all $total files were copied: closing the window did not abort the run"
    log "$how: exit 0 after $copied of $total copies, every one complete"
}

close_mid_fill escape "$stick/escape"
close_mid_fill close-box "$stick/close-box"
log "ok: Escape and the close box each aborted the fill; exit 0, only whole copies"
