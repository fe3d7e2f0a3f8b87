#!/usr/bin/env bash
# One fill per folder. A first program fills the stick and is held still
# (SIGSTOP) while copies wait under their hidden temporary names; a second
# program, started meanwhile, is told to fill the same folder: its run ends
# at once and touches nothing there. Let go, the first fill runs to its end:
# every file copied whole under its name, no temporary file left.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"

src="$WORK/Musik"
add_small_files "$src" 20000 lied
total=$(candidate_count)
stick="$WORK/stick"
mount_tmpfs "$stick" $(( $(candidate_pages) * 4 * 2 ))

entries() { find "$stick" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort; }
temporaries() { find "$stick" -maxdepth 1 -name '.kalvorin-*' | wc -l; }

start_fill_until_first_copy "$src" "$stick"
first_pid=$APP_PID first_win=$MAIN_WIN
# Held still at a moment when copies wait for their names.
for _ in $(seq 50); do
    kill -STOP "$first_pid"
    [ "$(temporaries)" -gt 0 ] && break
    kill -CONT "$first_pid"
    sleep 0.01
done
[ "$(temporaries)" -gt 0 ] || fail "the first fill never had a copy waiting for its name"
before=$(entries)
log "first fill held with $(copies_in "$stick") copies and $(temporaries) waiting"

(cd "$WORK" && HOME="$WORK/home" exec "$BIN") >"$WORK/second.log" 2>&1 &
APP_PID=$!
MAIN_WIN=$(find_window '^mp3 Kalvorin$' "$first_win")
wait_until "the second window drawn" window_drawn
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$src"
type_into_field "${AT_TARGET_FIELD[@]}" "$stick"
click_at "${AT_START[@]}"
wait_for_rest
shot second-refused
[ "$(entries)" = "$before" ] || fail "the second fill changed the first one's folder"
press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the second program ended with status $EXIT_STATUS"

kill -CONT "$first_pid"
APP_PID=$first_pid MAIN_WIN=$first_win
wait_for_rest
copied=$(check_copies "$stick" 1)
[ "$copied" -eq "$total" ] || fail "the first fill copied $copied of $total files"
press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the first program ended with status $EXIT_STATUS"
log "ok: the second fill into the held folder touched nothing; the first copied all $total whole"
