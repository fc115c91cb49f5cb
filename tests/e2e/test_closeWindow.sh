#!/usr/bin/env bash
# The window's close request ends the game with status 0, like q.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" closeWindow

start_display
export ALSOFT_DRIVERS=null
start_game
# Send WM_DELETE_WINDOW as a window manager would.
"$SEND_WINDOW_CLOSE" "$GAME_WINDOW" || fail "could not send the close request"
expect_exit 0
grep -qxF "Done with that, now starting main loop" "$OUT/stdout.txt" || fail "start-up did not finish"
echo "closeWindow: passed"
