# lib.sh: driving mp3 Kalvorin from outside, as a person would: a private
# Xvfb, xdotool clicks and keys, FLTK's real directory chooser. Sourced by the
# e2e scripts after `set -euo pipefail`; their first argument is the binary.

# shellcheck shell=bash disable=SC2034  # the AT_ points serve the scripts
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_NAME=$(basename "$0" .sh)
# Seconds any one wait may take before the test gives up (2-core, ASan).
E2E_WAIT=${E2E_WAIT:-60}
# xdotool types umlauts only in a UTF-8 locale; CI may start with none set.
export LC_ALL=C.UTF-8

# Window-relative points of the controls, from the window's fixed layout.
AT_TARGET_FIELD=(392 35)
AT_CHOOSE_TARGET=(762 35)
AT_SOURCE_LIST=(400 150)
AT_ADD_SOURCE=(77 245)
AT_MIN_FREE=(420 245)
AT_NUMBER_CHECK=(463 245)
AT_START=(717 245)
# The progress bar is shown only during a run; its right end is compared
# with the plain background just left of it.
AT_PROGRESS_END=(770 277)
AT_BESIDE_PROGRESS=(8 277)

log() { echo "[$E2E_NAME] $*"; }

fail() {
    echo "[$E2E_NAME] FAIL: $*" >&2
    [ -n "${MAIN_WIN:-}" ] && shot failure
    if [ -s "${WORK:-/nonexistent}/program.log" ]; then
        echo "--- program output:" >&2
        tail -n 40 "$WORK/program.log" >&2
    fi
    exit 1
}

# Runs the calling script again inside a mount namespace of its own (a user
# namespace too when not root), so that the tmpfs it mounts vanishes with it.
# Exits 77 (skipped) where no such namespace can be had; fails instead where
# CI is set, since CI runs as root and a skip there means something broke.
reexec_with_private_mounts() {
    [ -n "${E2E_PRIVATE_MOUNTS:-}" ] && return 0
    local how why=""
    for how in "unshare --mount" "unshare --user --map-root-user --mount"; do
        [ "$how" = "unshare --mount" ] && [ "$(id -u)" -ne 0 ] && continue
        if why+="$how: $($how true 2>&1)"; then
            export E2E_PRIVATE_MOUNTS=1
            exec $how -- bash "$0" "$@"
        fi
        why+="; "
    done
    # unshare --mount fails where / is no mount point (a chroot not bound onto itself).
    mountpoint -q / || why+="/ is not a mount point here"
    [ -z "${CI:-}" ] || fail "CI is set, and no private mount namespace can be had here: $why"
    echo "[$E2E_NAME] SKIP: no private mount namespace here: $why"
    exit 77
}

mount_tmpfs() { # DIR SIZE_KIB
    mkdir -p "$1"
    mount -t tmpfs -o "size=$2k" tmpfs "$1" || fail "cannot mount a tmpfs on $1"
    MOUNTS+=("$1")
}

# Starts the private Xvfb and the scratch folder; sets BIN, WORK, ARTIFACTS.
# The absolute path of a helper a script is handed (the fault shim, a small
# X tool); fails where there is none.
helper_at() { # PATH WHAT
    local path
    path=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    [ -f "$path" ] || fail "no $2 at $1"
    printf '%s\n' "$path"
}

e2e_begin() {
    BIN=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    [ -x "$BIN" ] || { echo "no program at $1" >&2; exit 1; }
    ARTIFACTS=${ARTIFACTS_DIR:-$(dirname "$BIN")/artifacts}
    mkdir -p "$ARTIFACTS"
    rm -f "$ARTIFACTS/$E2E_NAME"-*.png
    WORK=$(mktemp -d)
    MOUNTS=()
    APP_PID=""
    MAIN_WIN=""
    # shellcheck source=../../scripts/xvfb.sh
    source "$E2E_DIR/../../scripts/xvfb.sh"
    start_xvfb >/dev/null
    trap e2e_cleanup EXIT
    log "Xvfb on $DISPLAY, scratch $WORK, screenshots in $ARTIFACTS"
}

e2e_cleanup() {
    save_shots
    if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
    kill "$XVFB_PID" 2>/dev/null || true
    local dir
    for dir in "${MOUNTS[@]}"; do umount "$dir" 2>/dev/null || true; done
    rm -rf "$WORK"
}

# Polls COMMAND every 20 ms until it succeeds; fails the test with WHAT after
# E2E_WAIT seconds.
wait_until() { # WHAT COMMAND...
    local what=$1
    shift
    local deadline=$((SECONDS + E2E_WAIT))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "timed out waiting: $what"
        sleep 0.02
    done
}

# Prints the id of the first visible window whose title matches the
# regular expression, other than EXCLUDE; prints nothing when there is none.
visible_window() { # PATTERN [EXCLUDE]
    timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null \
        | grep -vx "${2:-none}" | head -n 1 || true
}

window_shown() { [ -n "$(visible_window "$@")" ]; }
window_gone() { ! window_shown "$@"; }

find_window() { # PATTERN [EXCLUDE]
    wait_until "a window titled like $1" window_shown "$@"
    visible_window "$@"
}

# Starts the program in the scratch folder, with a home of its own (FLTK's
# chooser keeps preferences there), and waits for its window. With
# PROGRAM_PRELOAD set (the fault shim), that library is preloaded into it.
start_program() {
    mkdir -p "$WORK/home"
    local preload=() asan=${ASAN_OPTIONS:-}
    if [ -n "${PROGRAM_PRELOAD:-}" ]; then
        # The sanitized build wants its runtime first; the shim comes before it.
        preload=(env LD_PRELOAD="$PROGRAM_PRELOAD" ASAN_OPTIONS="${asan:+$asan:}verify_asan_link_order=0")
    fi
    (cd "$WORK" && HOME="$WORK/home" exec "${preload[@]}" "$BIN") >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    MAIN_WIN=$(find_window '^mp3 Kalvorin$')
    wait_until "the window drawn" window_drawn
}

# Until FLTK first draws it the window's content is undefined; then the
# target field is white.
window_drawn() { [ "$(pixel_at "${AT_TARGET_FIELD[@]}")" = "(65535,65535,65535)" ]; }

# xdotool's click waits 100 ms after each click unless told otherwise.
click_at() { # X Y, relative to the main window
    timeout 5 xdotool mousemove --window "$MAIN_WIN" "$1" "$2" click --delay 1 1
}

# Holds the program (started with the fault shim preloaded) at each CALL
# whose path contains PART, until the script releases it: a moment of a run
# caught exactly. Arm before start_program.
arm_hold() { # CALL PART
    HOLD_DIR="$WORK/hold"
    mkdir -p "$HOLD_DIR"
    export KALVORIN_HOLD_CALL=$1 KALVORIN_HOLD_PATH=$2 KALVORIN_HOLD_DIR=$HOLD_DIR
}
is_held() { [ -e "$HOLD_DIR/held" ]; }
wait_held() { wait_until "the program to reach $KALVORIN_HOLD_CALL" is_held; }
# The event traced just before the held call ("syncfs DIR", "rename A -> B").
held_after() { sed -n 's/^after //p' "$HOLD_DIR/held"; }
release_hold() { rm -f "$HOLD_DIR/held"; }
# Releases the program and holds it no more.
disarm_hold() { rm -rf "$HOLD_DIR"; }

# Keys go to the window under the pointer: there is no window manager.
press_in_main() { # KEY
    timeout 5 xdotool mousemove --window "$MAIN_WIN" "${AT_SOURCE_LIST[@]}" key "$1" 2>/dev/null
}

type_into_field() { # X Y TEXT
    click_at "$1" "$2"
    timeout 5 xdotool key ctrl+a
    timeout 20 xdotool type --delay 5 "$3"
}

# Presses the button at X Y, waits for FLTK's directory chooser whose title
# matches PREFIX, types DIR into its name field and confirms until it closes.
# Sets CHOOSER_TITLE to the chooser's whole title. With CHOOSER_SHOT set, the
# chooser is taken as a screenshot of that name once drawn, before typing.
choose_directory() { # X Y PREFIX DIR
    click_at "$1" "$2"
    local chooser
    chooser=$(find_window "$3" "$MAIN_WIN")
    CHOOSER_TITLE=$(timeout 5 xdotool getwindowname "$chooser")
    if [ -n "${CHOOSER_SHOT:-}" ]; then
        wait_until "the chooser drawn" window_drawn_gray "$chooser"
        shot "$CHOOSER_SHOT" "$chooser"
    fi
    timeout 5 xdotool mousemove --window "$chooser" 245 190
    # The field starts with "/" selected; a lone "/" first makes the typed
    # path count from the root whatever folder the chooser shows. The
    # trailing '/' lets one Return accept the folder rather than open it, and
    # Delete drops the completion the chooser selects behind the text.
    timeout 5 xdotool key ctrl+a
    timeout 5 xdotool type --delay 5 "/"
    timeout 5 xdotool key ctrl+a
    timeout 20 xdotool type --delay 5 "${4%/}/"
    timeout 5 xdotool key Delete
    local press
    for press in 1 2 3; do
        timeout 5 xdotool key Return
        local deadline=$((SECONDS + 3))
        while window_shown "$3" "$MAIN_WIN"; do
            [ $SECONDS -lt $deadline ] || break
            sleep 0.02
        done
        window_gone "$3" "$MAIN_WIN" && return 0
    done
    fail "the chooser '$3' did not close after $4 was typed and confirmed"
}

# One pixel of the main window (or of WINDOW) as ImageMagick's colour text.
pixel_at() { # X Y [WINDOW]
    timeout 5 import -window "${3:-$MAIN_WIN}" -crop "1x1+$1+$2" +repage txt:- 2>/dev/null \
        | sed -n '2s/^[^ ]* *\([^ ]*\).*/\1/p'
}

# A window FLTK has drawn shows its grey background in its top left corner.
window_drawn_gray() { [ "$(pixel_at 2 2 "$1")" = "(49344,49344,49344)" ]; }

# At rest the progress bar is hidden: its place shows the background.
window_at_rest() {
    local bar background
    bar=$(pixel_at "${AT_PROGRESS_END[@]}")
    background=$(pixel_at "${AT_BESIDE_PROGRESS[@]}")
    [ -n "$bar" ] && [ "$bar" = "$background" ]
}

# The start button takes presses again only half a second after a run (a
# press that began before then starts nothing): the scripts' next click
# comes after that.
wait_for_rest() {
    wait_until "the window back at rest" window_at_rest
    sleep 0.6
}

# A raw grab takes milliseconds, so it hardly delays what follows it during
# a run; the grabs become PNG files in the artefacts folder at the end.
shot() { # NAME [WINDOW, or root for the whole screen]
    mkdir -p "$WORK/shots"
    local which=(-id "${2:-$MAIN_WIN}")
    [ "${2:-}" = root ] && which=(-root)
    timeout 5 xwd "${which[@]}" -silent -out "$WORK/shots/$1.xwd" 2>/dev/null \
        || { rm -f "$WORK/shots/$1.xwd"; log "no screenshot '$1' (window gone?)"; }
}

save_shots() {
    local grab
    for grab in "$WORK"/shots/*.xwd; do
        [ -s "$grab" ] || continue
        convert "xwd:$grab" "$ARTIFACTS/$E2E_NAME-$(basename "$grab" .xwd).png" \
            || log "could not convert $grab"
    done
}

process_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Waits for the program to end and sets EXIT_STATUS to its exit status.
wait_for_exit() {
    wait_until "the program to end" process_gone
    EXIT_STATUS=0
    wait "$APP_PID" || EXIT_STATUS=$?
    APP_PID=""
}

# Copies in DIR: files whose names do not begin with '.' (the program's
# temporary files do).
copies_in() { find "$1" -maxdepth 1 -type f ! -name '.*' | wc -l; }
has_copies() { [ "$(copies_in "$1")" -gt 0 ]; }

# Starts the program, fills SOURCE into TARGET (made if need be) and returns
# once the first copy has its name: the fill is under way.
start_fill_until_first_copy() { # SOURCE TARGET
    mkdir -p "$2"
    start_program
    choose_directory "${AT_ADD_SOURCE[@]}" '^Quellverzeichnis' "$1"
    type_into_field "${AT_TARGET_FIELD[@]}" "$2"
    click_at "${AT_START[@]}"
    wait_until "the first copy" has_copies "$2"
}

# Fixture helpers. Every file holds its own path (or random bytes after it),
# so a copy can be traced back to exactly one source file by its content.
# Files that must never be copied are listed in $WORK/excluded.
add_small_files() { # DIR COUNT STEM
    mkdir -p "$1"
    awk -v dir="$1" -v count="$2" -v stem="$3" 'BEGIN {
        for (i = 0; i < count; i++) {
            path = dir "/" stem i ".mp3"
            print path > path
            close(path)
            print path
        }
    }' >>"$WORK/candidates"
}

add_large_file() { # PATH KIB: several copy chunks, with an odd tail
    mkdir -p "$(dirname "$1")"
    { printf '%s\n' "$1"; head -c "$(($2 * 1024 + 333))" /dev/urandom; } >"$1"
    printf '%s\n' "$1" >>"$WORK/candidates"
}

add_excluded_file() { # PATH
    mkdir -p "$(dirname "$1")"
    printf '%s\n' "$1" >"$1"
    printf '%s\n' "$1" >>"$WORK/excluded"
}

candidate_count() { wc -l <"$WORK/candidates"; }

# Pages of 4 KiB that copies of all candidates take on a tmpfs.
candidate_pages() {
    tr '\n' '\0' <"$WORK/candidates" | xargs -0 stat -c '%s' \
        | awk '{ pages += int(($1 + 4095) / 4096) } END { print pages }'
}

# Checks that every file in TARGET is a complete copy of a candidate under
# the candidate's own name, with the number prefix when NUMBERED is 1; that no
# excluded file and no temporary file is there; and, when numbered, that the
# numbers run from 0000 without a gap in the order the copies were written.
# Prints the number of copies.
check_copies() { # TARGET NUMBERED
    local target=$1 numbered=$2 stray report
    stray=$(find "$target" -mindepth 1 \( -name '.*' -o ! -type f \) -print -quit)
    [ -z "$stray" ] || fail "unexpected entry in the target: $stray"

    # The sources stay as they are: their checksums are taken once.
    if [ ! -e "$WORK/candidates.sums" ]; then
        touch "$WORK/excluded"
        checksums_of "$WORK/candidates" >"$WORK/candidates.sums"
        checksums_of "$WORK/excluded" >"$WORK/excluded.sums"
    fi
    report=$(find "$target" -maxdepth 1 -type f -print0 | xargs -0 -r sha256sum \
        | awk -v numbered="$numbered" -v candidates="$WORK/candidates.sums" \
              -v excluded="$WORK/excluded.sums" -f "$E2E_DIR/check_copies.awk") \
        || fail "in $target: $report"

    if [ "$numbered" = 1 ]; then
        # Written one after the other: a higher number is never older.
        find "$target" -maxdepth 1 -type f -printf '%T@ %f\n' | sort -k 2,2n \
            | awk '{ print $1 }' | sort -c -g \
            || fail "the numbers in $target do not follow the order of copying"
    fi
    echo "$report"
}

checksums_of() { # LIST: one path a line
    tr '\n' '\0' <"$1" | xargs -0 -r sha256sum
}
