#!/usr/bin/env bash
# The window comes up as "mp3 Kalvorin" at 800 x 400 with the program's own
# icon; "zufügen" and FLTK's chooser add T:/Musik, the target T:\Stick is
# typed, the minimum set to 0, and "los gehts!" is pressed the moment the
# chooser has gone: the run copies every file once, numbered, byte for
# byte, and the status reads "Fertig! N Dateien kopiert (...), alle Dateien
# bearbeitet.". Escape at rest ends the program with exit status 0.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

mount_drive t 8192
musik=$DRIVE_DIR/Musik
add_small_files "$musik/Pop" 3 lied
add_small_files "$musik/Rock/Live" 20 konzert
add_large_file "$musik/Rock/Langes Stück.mp3" 300
add_excluded_file "$musik/.versteckt.mp3"
add_excluded_file "$musik/.Vorschau/bild.mp3"
total=$(candidate_count)
mkdir "$DRIVE_DIR/Stick"

start_program
eval "$(timeout 5 xdotool getwindowgeometry --shell "$MAIN_WIN")"
[ "${WIDTH}x${HEIGHT}" = 800x400 ] || fail "the window is ${WIDTH}x${HEIGHT}, not 800x400"
# The title bar's icon is the program's own (FLTK's default is Windows' plain
# application icon): the same picture as the .exe's icon resource at 32 x 32.
window_icon_png "$WORK/icon.png" || fail "the window has no 32 x 32 icon"
convert "$E2E_DIR/../../packaging/windows/mp3-kalvorin.ico[2]" "$WORK/icon-32.png"
difference=$(compare -metric RMSE "$WORK/icon.png" "$WORK/icon-32.png" null: 2>&1 |
  sed 's/.*(\(.*\))/\1/')
awk -v d="$difference" 'BEGIN { exit !(d < 0.08) }' ||
  fail "the window's icon is not the program's own (RMSE $difference against the resource)"
shot at-rest

type_into_field "${AT_TARGET_FIELD[@]}" 'T:\Stick'
type_into_field "${AT_MIN_FREE[@]}" 0
# "los gehts!" right behind the chooser's OK: the press comes while FLTK's
# chooser is still returning, and must start a run with T:/Musik in it.
choose_directory_and_click "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik' "${AT_START[@]}"
[ "$CHOOSER_TITLE" = "Quellverzeichnis auswählen" ] ||
  fail "\"zufügen\" opened a window titled '$CHOOSER_TITLE'"
wait_for_end
shot done
copied=$(check_copies "$DRIVE_DIR/Stick" 1)
[ "$copied" -eq "$total" ] || fail "$copied of $total files were copied; the status said '$END_STATUS'"
expect_end "$total" "alle Dateien bearbeitet"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS after Escape"
log "ok: 800x400 with its icon, all $total copied after a press right behind the chooser, $END_STATUS, Escape ends with 0"
