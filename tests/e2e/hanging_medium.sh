#!/usr/bin/env bash
# A medium that stops answering: the fault shim holds the fill's flush of
# the stick, as a stick that stopped writing or a share that dropped would.
# Meanwhile the window still answers: "Abbruch" is taken at once (the
# status then says the medium still writes, see the screenshot), and the
# close box hides the window at once while the program waits for the
# medium. Once the medium answers, the program ends with exit status 0,
# leaving whole copies only, numbered from 0000 without a gap, and no
# temporary file.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"
CLOSE_WINDOW=$(helper_at "$2" "close-window helper")
PROGRAM_PRELOAD=$(helper_at "$3" "fault shim")

src="$WORK/Musik"
add_small_files "$src" 5000 lied
total=$(candidate_count)
stick="$WORK/stick"
mount_tmpfs "$stick" $(( $(candidate_pages) * 4 * 2 ))

arm_hold syncfs "$stick"
start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$src"
type_into_field "${AT_TARGET_FIELD[@]}" "$stick"
click_at "${AT_START[@]}"
wait_held
click_at "${AT_START[@]}"
sleep 0.3
is_held || fail "the flush went on before the medium answered"
shot abort-while-the-medium-writes
"$CLOSE_WINDOW" "$MAIN_WIN" || fail "the close-box message could not be sent"
wait_until "the window gone while the medium is waited for" window_gone '^mp3 Kalvorin$'
is_held || fail "the flush went on before the medium answered"
process_gone && fail "the program ended before the medium answered"
log "the window went while the flush was held; the program waits for the medium"
disarm_hold
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
copied=$(check_copies "$stick" 1)
[ "$copied" -lt "$total" ] || fail "all $total files were copied: the abort was not taken"
log "ok: closed while the medium was waited for, exit 0 once it answered, $copied of $total copies whole"
