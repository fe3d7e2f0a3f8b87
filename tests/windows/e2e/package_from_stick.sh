#!/usr/bin/env bash
# The portable package as a Windows user gets it: mp3-kalvorin-windows.zip
# holds the .exe, a README in German and English, LICENSE.txt and FLTK's
# licence, nothing else. Unpacked onto the stick (S:) the .exe starts from
# there and fills the stick's root with the music of T:, beside its own
# folder, which it leaves as it was.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
zip=$(cd "$(dirname "$1")" && pwd)/mp3-kalvorin-windows.zip
[ -f "$zip" ] || { echo "no package at $zip" >&2; exit 1; }
e2e_wine_begin "$1"

mount_drive t 8192
add_small_files "$DRIVE_DIR/Musik" 12 lied
add_large_file "$DRIVE_DIR/Musik/Lang/stück.mp3" 200
total=$(candidate_count)

mount_drive s 8192
stick=$DRIVE_DIR
mkdir "$stick/mp3-kalvorin"
(cd "$stick/mp3-kalvorin" && cmake -E tar xf "$zip") || fail "the package does not unpack"
contents=$(cd "$stick/mp3-kalvorin" && find . -type f | sort | tr '\n' ' ')
[ "$contents" = "./FLTK-LICENSE.txt ./LICENSE.txt ./README.txt ./mp3-kalvorin.exe " ] ||
  fail "the package holds: $contents"
readme=$stick/mp3-kalvorin/README.txt
for text in "Deutsch" "English" "mp3-kalvorin.exe" "vom Stick" "from the" "stick itself"; do
  grep -q "$text" "$readme" || fail "README.txt does not say '$text'"
done
grep -q 'GNU LIBRARY GENERAL PUBLIC LICENSE' "$stick/mp3-kalvorin/FLTK-LICENSE.txt" ||
  fail "FLTK-LICENSE.txt is not FLTK's licence"
grep -q 'MIT License' "$stick/mp3-kalvorin/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
cmp -s "$1" "$stick/mp3-kalvorin/mp3-kalvorin.exe" || fail "the package's .exe is not the one built"
package_sums=$(cd "$stick/mp3-kalvorin" && sha256sum ./*)

BIN=$stick/mp3-kalvorin/mp3-kalvorin.exe
start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
type_into_field "${AT_TARGET_FIELD[@]}" 'S:\'
type_into_field "${AT_MIN_FREE[@]}" 0
click_at "${AT_START[@]}"
wait_for_end
shot done
press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program from the stick ended with status $EXIT_STATUS"
[ "$(cd "$stick/mp3-kalvorin" && sha256sum ./*)" = "$package_sums" ] ||
  fail "the program's folder on the stick was changed by its run"
# The copies lie in the root; the program's folder beside them is no copy.
rm -r "$stick/mp3-kalvorin"
copied=$(check_copies "$stick" 1)
[ "$copied" -eq "$total" ] || fail "$copied of $total files were copied"
expect_end "$total" "alle Dateien bearbeitet"
log "ok: the package's four files; run from the stick it filled S:\\ with all $total files beside itself"
