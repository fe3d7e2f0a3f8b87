#!/usr/bin/env bash
# The keyboard alone is enough. From the target field, where the focus
# starts, Tab walks the controls in reading order: a target typed; "..."
# pressed with Enter opens the target chooser, Escape cancels it and the
# typed target stays; "zufügen" with Enter, FLTK's chooser with a typed
# path and Return; the minimum typed; "Nummer einfügen" unticked with
# space; "los gehts!" with Enter. The run copies every file under its plain
# name (the minimum of 3 lets all through, the default 10 would not). Tab
# on to the status field and Enter opens the status window, Escape closes
# it. A second run into a new target is started with Enter and aborted
# with space; Escape ends the program with 0. The pointer only rests over
# the window the keys are for: there is no window manager to give focus.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"
PROGRAM_PRELOAD=$(helper_at "$2" "fault shim")

src="$WORK/Musik"
add_small_files "$src/Kurz" 2000 lied
add_large_file "$src/lang.mp3" 200
total=$(candidate_count)
# All copies leave the stick about 6 % free: only the typed minimum of 3
# lets every one through.
stick="$WORK/stick"
mount_tmpfs "$stick" $(( ($(candidate_pages) * 100 / 94 + 1) * 4 ))
mkdir "$stick/eins" "$stick/zwei"

keys() { # KEY... to the main window
    timeout 5 xdotool mousemove --window "$MAIN_WIN" "${AT_SOURCE_LIST[@]}" key --delay 40 "$@"
}
keys_to() { # WINDOW KEY...
    local win=$1
    shift
    timeout 5 xdotool mousemove --window "$win" 245 190 key --delay 40 "$@"
}
type_text() { timeout 20 xdotool type --delay 5 "$1"; }

arm_hold fsync-dir "$stick/zwei"
start_program
keys ctrl+a
type_text "$stick/eins"
keys Tab Return
chooser=$(find_window '^Zielverzeichnis' "$MAIN_WIN")
keys_to "$chooser" Escape
wait_until "the target chooser to close on Escape" window_gone '^Zielverzeichnis' "$MAIN_WIN"

keys Tab Tab Return
chooser=$(find_window '^Quellverzeichnis' "$MAIN_WIN")
# As a person types it: the field holds "/" selected; the path, then Return
# until the chooser is gone (the first may open the folder).
keys_to "$chooser" ctrl+a
type_text "/"
keys_to "$chooser" ctrl+a
type_text "$src/"
keys_to "$chooser" Delete
for _ in 1 2 3; do
    window_gone '^Quellverzeichnis' "$MAIN_WIN" && break
    keys_to "$chooser" Return
    sleep 0.5
done
wait_until "the source chooser to close" window_gone '^Quellverzeichnis' "$MAIN_WIN"

keys Tab Tab ctrl+a
type_text 3
keys Tab space Tab
shot ready
keys Return
wait_until "the first copy" has_copies "$stick/eins"
disarm_hold
wait_for_rest
shot first-run
copied=$(check_copies "$stick/eins" 0)
[ "$copied" -eq "$total" ] || fail "the keyboard run copied $copied of $total files (minimum or numbering missed)"
[ ! -e "$stick/eins/0000-lang.mp3" ] && [ -e "$stick/eins/lang.mp3" ] \
    || fail "\"Nummer einfügen\" was not unticked with space"

# Past the two outputs, hidden at rest, to the status field, tinted for it.
keys Tab
sleep 0.2
shot status-focused
keys Return
details=$(find_window '^Status$' "$MAIN_WIN")
shot status-window "$details"
keys_to "$details" Escape
wait_until "the status window to close on Escape" window_gone '^Status$' "$MAIN_WIN"

# Round to the target field, a new target, back to the start button.
keys Tab ctrl+a
type_text "$stick/zwei"
arm_hold fsync-dir "$stick/zwei"
keys shift+Tab shift+Tab Return
wait_held
sleep 0.6
keys space
sleep 0.3
disarm_hold
wait_for_rest
shot aborted
aborted=$(check_copies "$stick/zwei" 0)
[ "$aborted" -lt "$total" ] || fail "space on \"Abbruch\" did not abort: all $total copied"

keys Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
log "ok: by keyboard alone: $copied copied with plain names, status window opened and closed, abort after $aborted, exit 0"
