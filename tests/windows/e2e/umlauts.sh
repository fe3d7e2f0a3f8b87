#!/usr/bin/env bash
# Umlauts all the way: a source folder "Hörbücher für Ärzte" typed into
# FLTK's chooser, files such as "Grüße aus Köln.mp3" in folders such as
# "Süß & Öl", a target "T:\Übertragung ß" typed, minimum 0. One press of
# "los gehts!": every file once on the stick under its own name, numbered,
# byte for byte, the status "Fertig! ..., alle Dateien bearbeitet."; nothing
# of the folder beside it.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

mount_drive t 8192
quelle="$DRIVE_DIR/Musik/Hörbücher für Ärzte"
for name in "Grüße aus Köln" "Öl über Ärger" "Maß für Maß" "ÄÖÜ äöü ß"; do
  add_large_file "$quelle/$name.mp3" 20
done
add_large_file "$quelle/Süß & Öl/Straße.mp3" 40
add_small_files "$quelle/Süß & Öl/Ünterwegs" 5 "Brücke "
add_excluded_file "$DRIVE_DIR/Musik/Hörbücher/nicht gewählt.mp3"
total=$(candidate_count)
mkdir "$DRIVE_DIR/Übertragung ß"

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik/Hörbücher für Ärzte'
type_into_field "${AT_TARGET_FIELD[@]}" 'T:\Übertragung ß'
type_into_field "${AT_MIN_FREE[@]}" 0
shot ready
click_at "${AT_START[@]}"
wait_for_end
shot done
copied=$(check_copies "$DRIVE_DIR/Übertragung ß" 1)
[ "$copied" -eq "$total" ] || fail "$copied of $total files were copied"
expect_end "$total" "alle Dateien bearbeitet"
ls "$DRIVE_DIR/Übertragung ß" | grep -qx '0[0-9]*-Grüße aus Köln.mp3' ||
  fail "no copy named NNNN-Grüße aus Köln.mp3: $(ls "$DRIVE_DIR/Übertragung ß" | head -3)"
log "ok: all $total files with umlauts copied under their own names: $END_STATUS"
