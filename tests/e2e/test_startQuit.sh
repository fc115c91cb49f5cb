#!/usr/bin/env bash
# The game starts, prints its start-up lines in order, plays its engine sound,
# and ends with status 0 on the key q.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" startQuit

start_display
record_sound_to "$OUT/sound.wav"
start_game
sleep 2
screenshot running
tap_key q
expect_exit 0

expect_lines_in_order \
  "Starting this thing" \
  "SDL initialized" \
  "Glew is initialized" \
  "Loading LUA" \
  "Loading font" \
  "Initializing stars" \
  "Player initialized" \
  "Done with that, now starting main loop"

# The engine loop really sounds: the recording is not silence.
[ -s "$OUT/sound.wav" ] || fail "no sound was recorded"
rms="$(sox "$OUT/sound.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')"
awk -v rms="$rms" 'BEGIN { exit !(rms > 0.01) }' || fail "the recorded sound is silent (RMS $rms)"
echo "startQuit: passed (sound RMS $rms)"
