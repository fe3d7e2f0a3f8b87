#!/usr/bin/env bash
# The installer, mp3-kalvorin-setup.exe: a silent install (/S) puts the
# program and its three texts into C:\Program Files\mp3 Kalvorin, an entry
# into the Start menu and into the list of installed programs; the program
# started through that entry runs from there, fills T:\Stick and ends with
# Escape and status 0; the silent uninstall then leaves nothing behind in
# drive C: or the registry.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
setup=$(cd "$(dirname "$1")" && pwd)/mp3-kalvorin-setup.exe
[ -f "$setup" ] || { echo "no installer at $setup" >&2; exit 1; }
e2e_wine_begin "$1"

drive_c=$WINEPREFIX/drive_c
installed=$drive_c/Program\ Files/mp3\ Kalvorin
entry=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/mp3\ Kalvorin.lnk
entry_path='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\mp3 Kalvorin.lnk'

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\mp3-kalvorin'

# What drive C: and the registry hold after a restart of Windows, apart
# from the time stamps Wine itself writes on every start. The uninstaller
# runs as a copy of itself in the temporary folder and leaves that copy to
# the restart; the restart removes the file but not its folder, an empty
# ~nsuN.tmp in the temporary folder, as NSIS's uninstallers leave on Windows.
# FLTK's own settings (fltk.org\fltk.prefs), which every FLTK program writes
# when it runs, are the user's, as they would be on Windows.
prefix_state() {
    "$WINE" wineboot -r >/dev/null 2>&1
    "$WINESERVER" -w
    (cd "$drive_c" && find . ! \( -path './users/*/Temp/~nsu*.tmp' -type d -empty \) \
        ! -path './users/*/AppData/Roaming/fltk.org*' ! -path './ProgramData/fltk.org*' | sort)
    # Of the registry, the programs' part (HKLM and HKCU Software, but Wine's
    # own settings), and what waits for the restart; Wine's view of the
    # hardware changes with every new display.
    awk '/^\[/ { section = $0; sub(/\] [0-9]*$/, "]", section); next }
         /^#time=/ { next }
         section ~ /^\[Software\\\\/ && section !~ /^\[Software\\\\Wine/ { print FILENAME ": " section " " $0 }
         /^"PendingFileRenameOperations"=/ { print FILENAME ": " $0 }' \
        "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | sort
}
"$WINESERVER" -k 2>/dev/null || true
# A failed earlier run may have left an install in the prefix the tests share.
"$WINE" reg delete "$key" /f >/dev/null 2>&1 || true
rm -rf "$installed" "$entry"
prefix_state >"$WORK/before"

"$WINE" "$setup" /S || fail "the silent install ended with status $?"
"$WINESERVER" -w
for file in mp3-kalvorin.exe README.txt LICENSE.txt FLTK-LICENSE.txt uninstall.exe; do
    [ -f "$installed/$file" ] || fail "the install left no $file in C:\\Program Files\\mp3 Kalvorin"
done
cmp -s "$1" "$installed/mp3-kalvorin.exe" || fail "the installed program is not the one built"
[ -f "$entry" ] || fail "the install made no Start-menu entry"
"$WINE" reg query "$key" /v DisplayName 2>/dev/null | grep -q 'mp3 Kalvorin' ||
    fail "the install put no entry into the list of installed programs"

mount_drive t 8192
add_small_files "$DRIVE_DIR/Musik" 8 lied
total=$(candidate_count)
mkdir "$DRIVE_DIR/Stick"

# Started as a click on the Start-menu entry starts it, waited for to its
# exit status.
"$WINESERVER" -k 2>/dev/null || true
(cd "$WORK" && exec "$WINE" "$START_LINK" "$entry_path") >"$WORK/program.log" 2>&1 &
APP_PID=$!
MAIN_WIN=$(find_window '^mp3 Kalvorin$')
wait_until "the window drawn" window_drawn
program='C:\Program Files\mp3 Kalvorin\mp3-kalvorin.exe'
[ "$(head -n 2 "$WORK/program.log" | tr -d '\r')" = "$program"$'\n''C:\Program Files\mp3 Kalvorin' ] ||
    fail "the Start-menu entry starts: $(head -n 2 "$WORK/program.log")"
pid=$(timeout 5 xdotool getwindowpid "$MAIN_WIN")
[ "$(tr -d '\0' <"/proc/$pid/cmdline")" = "$program" ] ||
    fail "the window belongs to '$(tr '\0' ' ' <"/proc/$pid/cmdline")', not the installed program"
shot installed
choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
type_into_field "${AT_TARGET_FIELD[@]}" 'T:\Stick'
click_at "${AT_START[@]}"
wait_for_end
copied=$(check_copies "$DRIVE_DIR/Stick" 1)
[ "$copied" -eq "$total" ] || fail "the installed program copied $copied of $total files"
expect_end "$total" "alle Dateien bearbeitet"
press_in_main Escape
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "the installed program ended with status $EXIT_STATUS"

# The uninstaller runs a copy of itself from the temporary folder and returns
# at once: its work is done when the folder is gone.
"$WINE" "C:\\Program Files\\mp3 Kalvorin\\uninstall.exe" /S || fail "the uninstaller ended with status $?"
wait_until "the uninstaller to remove the program's folder" test ! -e "$installed"
"$WINESERVER" -w
prefix_state >"$WORK/after"
left=$(diff "$WORK/before" "$WORK/after" || true)
[ -z "$left" ] || fail "the uninstall left behind: $left"
log "ok: silent install into Program Files with Start-menu entry; the installed program copied all $total; the uninstall left nothing"
