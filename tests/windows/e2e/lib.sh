# lib.sh: driving the Windows program, mp3-kalvorin.exe, under Wine as a
# person would: the Linux scripts' Xvfb, xdotool and checks (tests/e2e/lib.sh),
# with the program started by Wine, tmpfs mounts as drives through the
# prefix's dosdevices, FLTK's chooser as it behaves on Windows, and the
# status field read through the Windows clipboard. Sourced by the scripts
# after `set -euo pipefail`; they run inside a mount namespace of their own
# (scripts/test-windows-program.sh) with WINE, WINESERVER, WINEPREFIX,
# CLIPBOARD_TEXT (the probe that prints the clipboard), START_LINK (that
# opens a shortcut), CLOSE_WINDOW (the close box's X message) and
# CLICK_TWICE (two clicks the X server spaces) set; their
# first argument is the .exe.

# shellcheck shell=bash disable=SC2034
# shellcheck source=../../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/lib.sh"
AT_STATUS=(400 377)

# Drive LETTER: a tmpfs of SIZE_KIB at $WORK/drive-LETTER, which the Unix side
# sees at DRIVE_DIR. A wineserver of an earlier test would still see that
# test's mounts: it is ended first.
mount_drive() { # LETTER SIZE_KIB
    DRIVE_DIR=$WORK/drive-$1
    mount_tmpfs "$DRIVE_DIR" "$2"
    ln -sfn "$DRIVE_DIR" "$WINEPREFIX/dosdevices/$1:"
    DRIVES+=("$1")
}

# The program, in the scratch folder; its window is found by its title.
start_program() {
    "$WINESERVER" -k 2>/dev/null || true
    (cd "$WORK" && exec "$WINE" "$BIN") >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    MAIN_WIN=$(find_window '^mp3 Kalvorin$')
    wait_until "the window drawn" window_drawn
}

e2e_wine_cleanup() {
    e2e_cleanup
    local letter
    for letter in "${DRIVES[@]}"; do rm -f "$WINEPREFIX/dosdevices/$letter:"; done
    "$WINESERVER" -k 2>/dev/null || true
}

e2e_wine_begin() { # EXE
    e2e_begin "$1"
    DRIVES=()
    trap e2e_wine_cleanup EXIT
}

# The text of the field under X Y of window WIN, as a person would take it:
# focused with a short drag, selected with ctrl+a and copied with ctrl+c, then read from the Windows
# clipboard. During a run the status changes up to 30 times a second, and
# each change drops the selection: both keys go at once, so that they are
# handled at the same breath of the run, and a copy that brought nothing is
# made again; five times at most.
copied_text() { # WIN X Y
    local attempt
    for attempt in 1 2 3 4 5; do
        "$WINE" "$CLIPBOARD_TEXT" --clear >/dev/null 2>&1 || true
        # A short drag, not a click: a click on the status field opens its window.
        timeout 5 xdotool mousemove --window "$1" "$2" "$3" mousedown 1 \
            mousemove --window "$1" $(($2 + 12)) "$3" mouseup 1
        timeout 5 xdotool key --delay 0 ctrl+a ctrl+c
        if timeout 10 "$WINE" "$CLIPBOARD_TEXT" --wait 2>/dev/null | tr -d '\r'; then
            return 0
        fi
    done
    log "nothing could be copied from the field at $2 $3"
    return 1
}

# Types TEXT into the field under X Y of window WIN and reads it back. Wine
# now and then takes a key typed with AltGr ('\' on the German keymap) as
# the key alone, so a text that came out wrong is typed again, as a person
# who looks at the field would; three times at most. Delete drops what the
# chooser's name field completes behind the text.
type_checked() { # WIN X Y TEXT
    local attempt got
    for attempt in 1 2 3; do
        timeout 5 xdotool mousemove --window "$1" "$2" "$3" click --delay 1 1
        timeout 5 xdotool key ctrl+a
        timeout 20 xdotool type --delay 30 "$4"
        timeout 5 xdotool key Delete
        got=$(copied_text "$@")
        [ "$got" = "$4" ] && return 0
        log "typed '$4', the field reads '$got': typing it again"
    done
    fail "the field would not take '$4' (it reads '$got')"
}

type_into_field() { # X Y TEXT
    type_checked "$MAIN_WIN" "$@"
}

# The name field and the OK button of FLTK's chooser, in the chooser's window.
AT_CHOOSER_NAME=(300 322)
AT_CHOOSER_OK=(345 357)

# Presses the button at X Y, waits for the chooser whose title matches
# PREFIX, types DIR (T:/Musik) into its name field and confirms until the
# chooser is gone, then returns at once: the next step follows as quickly as
# a person's next click. Started at "/" the chooser on Windows lists the
# drives with an empty name field; the typed text replaces what it holds.
choose_directory() { # X Y PREFIX DIR
    click_at "$1" "$2"
    local chooser press
    chooser=$(find_window "$3" "$MAIN_WIN")
    CHOOSER_TITLE=$(timeout 5 xdotool getwindowname "$chooser")
    type_checked "$chooser" "${AT_CHOOSER_NAME[@]}" "${4%/}/"
    for press in 1 2 3; do
        timeout 5 xdotool key Return
        local deadline=$((SECONDS + 3))
        while window_shown "$3" "$MAIN_WIN"; do
            [ $SECONDS -lt $deadline ] || break
            sleep 0.01
        done
        window_gone "$3" "$MAIN_WIN" && return 0
    done
    fail "the chooser '$3' did not close after $4 was typed and confirmed"
}

# As choose_directory, but the chooser is confirmed with a click on its OK
# button and the click at NEXT_X NEXT_Y in the main window follows at once,
# as a quick hand makes it: before FLTK's chooser call has returned (Wine
# takes up to two seconds to let go of a closed window that had the focus).
choose_directory_and_click() { # X Y PREFIX DIR NEXT_X NEXT_Y
    click_at "$1" "$2"
    local chooser
    chooser=$(find_window "$3" "$MAIN_WIN")
    CHOOSER_TITLE=$(timeout 5 xdotool getwindowname "$chooser")
    type_checked "$chooser" "${AT_CHOOSER_NAME[@]}" "${4%/}/"
    timeout 5 xdotool mousemove --window "$chooser" "${AT_CHOOSER_OK[@]}" click --delay 1 1
    click_at "$5" "$6"
    wait_until "the chooser '$3' to close after OK" window_gone "$3" "$MAIN_WIN"
}

# The status field's text.
status_text() {
    copied_text "$MAIN_WIN" "${AT_STATUS[@]}"
}

# Waits until the status says the run is over ("Fertig!..." or "Fehler...")
# and the window is at rest; sets END_STATUS to it. Only for a window whose
# status held no end yet.
run_ended() {
    END_STATUS=$(status_text)
    case $END_STATUS in
    Fertig!* | Fehler*) window_at_rest ;;
    *) return 1 ;;
    esac
}
wait_for_end() { wait_until "the end of the run" run_ended; }

# END_STATUS as it must read after COUNT copies, the fill having ended for
# ENDING ("alle Dateien bearbeitet", "Zielmedium voll", "abgebrochen"), with no
# file passed over; the size is the program's to say.
expect_end() { # COUNT ENDING
    local count files=Dateien want
    count=$(printf '%d' "$1" | sed ':a;s/\B[0-9]\{3\}\>/.&/;ta')
    [ "$1" -eq 1 ] && files=Datei
    want="Fertig! $count $files kopiert (*), $2."
    [ "$1" -eq 0 ] && want="Fertig! Keine Datei kopiert, $2."
    # shellcheck disable=SC2053  # want is a pattern
    [[ $END_STATUS == $want ]] || fail "the run ended with '$END_STATUS', not '$want'"
}

# The window's 32 x 32 icon as PNG: Wine hands it to X as _NET_WM_ICON, one
# ARGB number a pixel after width and height (the 32 x 32 comes first).
window_icon_png() { # OUT
    timeout 5 xprop -notype -id "$MAIN_WIN" 32c _NET_WM_ICON | tr -d ',' | awk '
        $3 != 32 || $4 != 32 { exit 1 }
        {
            print "# ImageMagick pixel enumeration: 32,32,255,srgba"
            for (i = 0; i < 1024; i++) {
                v = $(i + 5)
                printf "%d,%d: (%d,%d,%d,%d)\n", i % 32, int(i / 32), int(v / 65536) % 256,
                    int(v / 256) % 256, v % 256, int(v / 16777216)
            }
        }' | convert txt:- "$1"
}

# Waits for the program to end and sets EXIT_STATUS to the Windows process's
# exit status, as Wine's loader hands it on.
wait_for_exit() {
    wait_until "the program to end" process_gone
    EXIT_STATUS=0
    wait "$APP_PID" || EXIT_STATUS=$?
    APP_PID=""
}

# A fill long enough to be ended in its middle, from T:\Musik onto U:\;
# returns once the first copy has its name. Sets TOTAL and STICK.
start_long_fill() {
    mount_drive t 65536
    add_small_files "$DRIVE_DIR/Musik/Kurz" 8000 lied
    local i
    for i in 1 2 3; do add_large_file "$DRIVE_DIR/Musik/Lang/stück$i.mp3" 2048; done
    TOTAL=$(candidate_count)
    mount_drive u 65536
    STICK=$DRIVE_DIR
    start_program
    choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' 'T:/Musik'
    type_into_field "${AT_TARGET_FIELD[@]}" 'U:\'
    click_at "${AT_START[@]}"
    wait_until "the first copy" has_copies "$STICK"
}

# After HOW ended the long fill: exit status 0 and fewer than all files on
# the stick, each whole, numbered without a gap. Sets COPIED.
expect_ended_mid_fill() { # HOW
    wait_for_exit
    [ "$EXIT_STATUS" -eq 0 ] || fail "$1 mid-fill, the program ended with status $EXIT_STATUS"
    COPIED=$(check_copies "$STICK" 1)
    [ "$COPIED" -lt "$TOTAL" ] || fail "all $TOTAL files were copied: the $1 came too late"
}
