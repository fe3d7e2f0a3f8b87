#!/usr/bin/env bash
# On a small mounted stick the fill copies only while the typed minimum
# stays free after each file, with the copies numbered without a gap;
# with "Nummer einfügen" unticked the next run writes the plain names, and a
# name found in two sources is there once.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
reexec_with_private_mounts "$@"
e2e_begin "$1"

a="$WORK/Quellen/Alben"
b="$WORK/Quellen/Singles"
for i in 1 2 3 4 5 6 7; do add_large_file "$a/album$i.mp3" 255; done
add_large_file "$a/gleich.mp3" 255
for i in 1 2 3 4 5 6 7; do add_large_file "$b/single$i.mp3" 255; done
add_large_file "$b/gleich.mp3" 255
total=$(candidate_count)
file_pages=$(( ($(stat -c %s "$a/album1.mp3") + 4095) / 4096 ))

# 4 MiB are 1024 pages and every file takes 64, and one more is kept for its
# name in the folder: seven copies leave 576 pages (56 %), and an eighth
# would leave 511, less than the minimum of 50 %.
stick="$WORK/stick"
mount_tmpfs "$stick" 4096
minimum=50

start_program
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$a"
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$b"
choose_directory "${AT_CHOOSE_TARGET[@]}" '^Zielverzeichnis' "$stick"
type_into_field "${AT_MIN_FREE[@]}" "$minimum"
click_at "${AT_START[@]}"
wait_until "the first copy" has_copies "$stick"
wait_for_rest
shot stick-full

copied=$(check_copies "$stick" 1)
read -r blocks free < <(stat -f -c '%b %a' "$stick")
now=$((free * 100 / blocks))
after_next=$(( (free - file_pages - 1) * 100 / blocks ))
[ "$copied" -lt "$total" ] || fail "all $total files were copied although the minimum is $minimum %"
[ "$now" -ge "$minimum" ] || fail "copying took the stick to $now % free, below the minimum of $minimum %"
[ "$after_next" -lt "$minimum" ] \
    || fail "copying stopped at $now % free, where one more file would still have left $after_next %"
log "ok: $copied of $total copied, stopped at $now % free (one more would have left $after_next %)"

# The same sources again, numbering off, into a roomy second stick.
roomy="$WORK/roomy"
mount_tmpfs "$roomy" 16384
click_at "${AT_NUMBER_CHECK[@]}"
type_into_field "${AT_TARGET_FIELD[@]}" "$roomy"
click_at "${AT_START[@]}"
wait_until "the first plain copy" has_copies "$roomy"
wait_for_rest
shot plain-names

names=$(sed 's|.*/||' "$WORK/candidates" | sort -u | wc -l)
plain=$(check_copies "$roomy" 0)
[ "$plain" -eq "$names" ] || fail "$plain plain copies for $names different names"
[ "$(copies_in "$stick")" -eq "$copied" ] || fail "the second run wrote into the first stick"

press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
log "ok: $plain plain names for $total candidates, exit 0"
