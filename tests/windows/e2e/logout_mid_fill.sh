#!/usr/bin/env bash
# A logout ends the Windows session with WM_QUERYENDSESSION and
# WM_ENDSESSION (`wineboot --end-session` sends them as Windows does).
# During a fill it aborts the run as closing the window does: the session's
# end is answered only once the finished copies have their names, so the
# program ends with exit status 0, leaving fewer copies than files, each
# whole, numbered from 0000 without a gap, and no temporary file. At rest the
# program ends as it always did.
set -euo pipefail
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_wine_begin "$1"

start_long_fill
timeout "$E2E_WAIT" "$WINE" wineboot --end-session >>"$WORK/program.log" 2>&1 \
    || fail "wineboot --end-session did not end the session"
expect_ended_mid_fill logout
log "logout mid-fill: exit 0 after $COPIED of $TOTAL copies, every one whole and named"

start_program
timeout "$E2E_WAIT" "$WINE" wineboot --end-session >>"$WORK/program.log" 2>&1 \
    || fail "wineboot --end-session did not end the session at rest"
wait_for_exit
log "ok: a logout mid-fill named every finished copy and left no temporary file; at rest it ended the program (status $EXIT_STATUS)"
