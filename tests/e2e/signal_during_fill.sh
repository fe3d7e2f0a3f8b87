#!/usr/bin/env bash
# A logout ends the session with SIGTERM (a closed terminal with SIGHUP,
# Ctrl-C with SIGINT). During a fill each of them aborts the run as closing
# the window does: the file being copied is finished (a big one given up), the finished copies
# get their names, no temporary file stays behind and the program exits
# with 0. At rest the signal ends the program as it always did.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"

src="$WORK/Musik"
# Enough files that the fill is still going when the signal arrives, and
# large ones, several copy chunks each, that may be the one being copied.
add_small_files "$src/Kurz" 20000 lied
for i in 1 2 3 4; do add_large_file "$src/Lang/stück$i.mp3" 2048; done
total=$(candidate_count)

stick="$WORK/stick"
mount_tmpfs "$stick" $(( $(candidate_pages) * 4 * 4 ))

signal_mid_fill() { # SIGNAL TARGET
    local sig=$1 target=$2 copied
    start_fill_until_first_copy "$src" "$target"
    kill -s "$sig" "$APP_PID"
    wait_for_exit
    [ "$EXIT_STATUS" -eq 0 ] || fail "SIG$sig during a fill: the program ended with status $EXIT_STATUS"
    copied=$(check_copies "$target" 1)
    [ "$copied" -lt "$total" ] \
        || fail "SIG$sig: all $total files were copied: the signal did not abort the run"
    log "SIG$sig: exit 0 after $copied of $total copies, every one complete and named"
}

signal_mid_fill TERM "$stick/term"
signal_mid_fill HUP "$stick/hup"
signal_mid_fill INT "$stick/int"

start_program
kill -s TERM "$APP_PID"
wait_for_exit
[ "$EXIT_STATUS" -eq $((128 + 15)) ] \
    || fail "SIGTERM at rest: the program ended with status $EXIT_STATUS, not by the signal"
log "ok: SIGTERM, SIGHUP and SIGINT aborted the fill with exit 0 and whole, named copies; at rest SIGTERM ends the program"
