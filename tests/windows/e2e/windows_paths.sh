#!/usr/bin/env bash
# Windows paths look like Windows paths, through the real window: after
# T:/Musik is added, the next "zufügen" chooser starts in T:\ (its
# new-folder button, prompting "Neuer Ordner", makes the folder there, not
# in the program's own folder); a target chosen reads T:\Ziel\ in its
# field; a cancelled target chooser leaves the typed target; a target
# pasted as Explorer copies it, in double quotes, and one typed with a
# trailing space are both taken; an error names the target with '\'; and
# the status window, opened by a click on the status field, lists a file
# passed over with its Windows path. Escape closes it. (The list's line
# T:\Musik shows in windows_paths-source-added.png.)
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

mount_drive t 8192
musik=$DRIVE_DIR/Musik
add_small_files "$musik/Pop" 3 lied
add_large_file "$musik/Rock/Langes Stück.mp3" 100
total=$(candidate_count)
mkdir "$DRIVE_DIR/Ziel" "$DRIVE_DIR/Ziel2" "$DRIVE_DIR/Ziel3"
# A folder in the way of one plain name: that file is passed over.
mkdir "$DRIVE_DIR/Ziel3/lied1.mp3"

AT_CHOOSER_NEW=(467 22)
# The one visible window with no title and more than a few pixels: FLTK's
# prompt. Prints its id.
prompt_window() {
    local w geometry
    for w in $(timeout 5 xdotool search --onlyvisible --name '^$' 2>/dev/null); do
        geometry=$(timeout 5 xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
        case $geometry in 1280x1024 | 1x1 | "") ;; *) echo "$w"; return 0 ;; esac
    done
    return 1
}
prompt_shown() { prompt_window >/dev/null; }
keys_to() { # WINDOW KEY...
    local win=$1
    shift
    timeout 5 xdotool mousemove --window "$win" 100 50 key --delay 40 "$@"
}

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
shot source-added

click_at "${AT_ADD_SOURCE[@]}"
chooser=$(find_window '^Quellverzeichnis' "$MAIN_WIN")
wait_until "the chooser drawn" window_drawn_gray "$chooser"
start=$(copied_text "$chooser" "${AT_CHOOSER_NAME[@]}")
case $start in 'T:/' | 'T:\') ;; *) fail "the second source chooser starts in '$start', not in T:\\" ;; esac
shot second-chooser "$chooser"
timeout 5 xdotool mousemove --window "$chooser" "${AT_CHOOSER_NEW[@]}" click --delay 1 1
wait_until "the new-folder prompt" prompt_shown
prompt=$(prompt_window)
sleep 1
shot new-folder-prompt "$prompt"
keys_to "$prompt" N e u Return
wait_until "the new folder on T:" test -d "$DRIVE_DIR/Neu"
keys_to "$chooser" Escape
wait_until "the cancelled chooser to close" window_gone '^Quellverzeichnis' "$MAIN_WIN"

choose_directory "${AT_CHOOSE_TARGET[@]}" '^Zielverzeichnis' 'T:/Ziel'
chosen=$(copied_text "$MAIN_WIN" "${AT_TARGET_FIELD[@]}")
[ "$chosen" = 'T:\Ziel\' ] || fail "the chosen target reads '$chosen' in the field"
type_into_field "${AT_TARGET_FIELD[@]}" 'T:\getippt'
click_at "${AT_CHOOSE_TARGET[@]}"
chooser=$(find_window '^Zielverzeichnis' "$MAIN_WIN")
keys_to "$chooser" Escape
wait_until "the cancelled target chooser to close" window_gone '^Zielverzeichnis' "$MAIN_WIN"
kept=$(copied_text "$MAIN_WIN" "${AT_TARGET_FIELD[@]}")
[ "$kept" = 'T:\getippt' ] || fail "a cancelled target chooser left '$kept' in the field"

type_into_field "${AT_MIN_FREE[@]}" 0
# target as typed | folder that must hold the copies
cases='"T:\Ziel"|Ziel
T:\Ziel2 |Ziel2'
while IFS='|' read -r typed folder; do
    type_into_field "${AT_TARGET_FIELD[@]}" "$typed"
    click_at "${AT_START[@]}"
    wait_for_end
    copied=$(check_copies "$DRIVE_DIR/$folder" 1)
    [ "$copied" -eq "$total" ] || fail "target '$typed': $copied of $total copied ($END_STATUS)"
    expect_end "$total" "alle Dateien bearbeitet"
    log "target '$typed' taken: $END_STATUS"
    sleep 0.6
done <<<"$cases"

type_into_field "${AT_TARGET_FIELD[@]}" 'T:\fehlt\Stick'
click_at "${AT_START[@]}"
wait_for_end
case $END_STATUS in
Fehler*'T:\fehlt\Stick'*) ;;
*) fail "the missing target ended the run with '$END_STATUS'" ;;
esac
[[ $END_STATUS != */* ]] || fail "a path with '/' in '$END_STATUS'"
sleep 0.6

click_at "${AT_NUMBER_CHECK[@]}"
type_into_field "${AT_TARGET_FIELD[@]}" 'T:\Ziel3'
click_at "${AT_START[@]}"
wait_for_end
sleep 0.6
click_at "${AT_STATUS[@]}"
details=$(find_window '^Status$' "$MAIN_WIN")
wait_until "the status window drawn" window_drawn_gray "$details"
shot status-window "$details"
text=$(copied_text "$details" 300 100) || fail "the status window's text could not be read"
[[ $text == "$END_STATUS"* ]] || fail "the status window does not begin with the status: '$text'"
[[ $text == *'Übersprungen:'*'T:\Ziel3\lied1.mp3: '* ]] || fail "the status window lists no T:\\Ziel3\\lied1.mp3: '$text'"
[[ $text != */* ]] || fail "a path with '/' in the status window: '$text'"
keys_to "$details" Escape
wait_until "the status window to close on Escape" window_gone '^Status$' "$MAIN_WIN"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS after Escape"
log "ok: chooser in T:\\, new folder there, cancel keeps the target, quoted and spaced targets taken, paths with '\\'"
