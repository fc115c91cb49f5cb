#!/usr/bin/env bash
# With a picture, the font, the sound and the script missing, and no sound
# device at all, the game still starts, says what is missing, and quits on q.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" missingFiles

start_display
# A driver list naming no usable backend: the audio toolkit finds no device.
export ALSOFT_DRIVERS=nosuchdevice
rm -f "$WORK/mouse.png" "$WORK/buttonSel.png" "$WORK/subatomic.tsoonami.ttf" "$WORK/sounds/engine.wav" "$WORK/ui.lua"
start_game
sleep 1
screenshot running
tap_key q
expect_exit 0

grep -q "^SOIL error loading mouse.png: " "$OUT/stdout.txt" || fail "no message for the missing picture"
grep -q "^SOIL loading error on buttonSel.png: " "$OUT/stdout.txt" || fail "no message for the missing button picture"
grep -qx "Error initializing face subatomic.tsoonami.ttf" "$OUT/stdout.txt" || fail "no message for the missing font"
grep -qx "Error opening ui.lua" "$OUT/stdout.txt" || fail "no message for the missing script"
echo "missingFiles: passed"
