#!/usr/bin/env bash
# The window comes up at its fixed size, both buttons open FLTK's directory
# chooser under their own titles (in German: its screenshot is
# window_and_chooser-chooser.png), a typed and confirmed path closes it, a
# click on the status field opens the status window and its button closes
# it, and Escape ends the program with exit status 0.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
mkdir -p "$WORK/Musik/Pop" "$WORK/Stick"

start_program
eval "$(timeout 5 xdotool getwindowgeometry --shell "$MAIN_WIN")"
[ "${WIDTH}x${HEIGHT}" = 800x400 ] || fail "the window is ${WIDTH}x${HEIGHT}, not 800x400"
shot at-rest

CHOOSER_SHOT=chooser choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$WORK/Musik/Pop"
[ "$CHOOSER_TITLE" = "Quellverzeichnis auswählen" ] \
    || fail "\"zufügen\" opened a window titled '$CHOOSER_TITLE'"
choose_directory "${AT_CHOOSE_TARGET[@]}" '^Zielverzeichnis' "$WORK/Stick"
[ "$CHOOSER_TITLE" = "Zielverzeichnis auswählen" ] \
    || fail "\"...\" opened a window titled '$CHOOSER_TITLE'"
window_shown '^mp3 Kalvorin$' || fail "the main window went away with the chooser"
shot chosen

# The chooser's new-folder button asks for "Neuer Ordner" (its screenshot
# is window_and_chooser-new-folder.png); Escape twice leaves both.
click_at "${AT_CHOOSE_TARGET[@]}"
chooser=$(find_window '^Zielverzeichnis' "$MAIN_WIN")
wait_until "the chooser drawn" window_drawn_gray "$chooser"
timeout 5 xdotool mousemove --window "$chooser" 467 22 click --delay 1 1
sleep 0.5
shot new-folder root
timeout 5 xdotool key Escape
sleep 0.3
timeout 5 xdotool mousemove --window "$chooser" 245 190 key Escape
wait_until "the cancelled chooser to close" window_gone '^Zielverzeichnis' "$MAIN_WIN"

# A click on the status field shows it in full in a window of its own,
# which its button closes.
click_at 400 377
details=$(find_window '^Status$' "$MAIN_WIN")
shot status-window "$details"
timeout 5 xdotool mousemove --window "$details" 540 277 click --delay 1 1
wait_until "the status window to close with its button" window_gone '^Status$' "$MAIN_WIN"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS after Escape"
log "ok: 800x400, both choosers open and close, Escape ends with 0"
