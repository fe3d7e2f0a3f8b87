#!/usr/bin/env bash
# The window's close box during a long fill (the message a window manager
# sends for it; Wine makes it the Windows close): the run is aborted, the
# file being copied finished, the window goes and the program ends with exit
# status 0, leaving fewer copies than files, each whole, numbered from 0000
# without a gap, and no temporary file.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"
[ -x "${CLOSE_WINDOW:-}" ] || fail "no close-window helper (CLOSE_WINDOW)"

start_long_fill
"$CLOSE_WINDOW" "$MAIN_WIN" || fail "the close-box message could not be sent"
expect_ended_mid_fill close
log "ok: the close box mid-fill ended the program with 0, leaving $COPIED of $TOTAL whole copies"
