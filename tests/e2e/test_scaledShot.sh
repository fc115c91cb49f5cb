#!/usr/bin/env bash
# A replay's shot is the game's frame at its own size whatever the window:
# replayed in a window scaled wider or taller than the frame, the shot of a
# marked frame is, pixel for pixel, the one the unscaled window gives, within
# one level a channel: the unscaled frame is drawn into the window's own
# buffer, the scaled one into an offscreen buffer of another pixel layout,
# which the software renderer blends and filters with other rounding.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" scaledShot
source "$(dirname "$0")/pixels.sh"
REPLAYS="$(cd "$(dirname "$0")/../replays" && pwd)"
source "$REPLAYS/scenarios.sh"

start_display
export ALSOFT_DRIVERS=null
prepare_wormhole
FRAME=120

# Replays the wormhole recording to the frame in a window of the size, and
# checks that the shot was written.
shot_in() {
  local size="$1" status=0
  (cd "$WORK" && QUONZEL_REPLAY_SAVES="$WORK/replaySaves" exec env "${GAME_ENV[@]}" "$GAME" \
    --replay "$REPLAYS/wormhole.qrec" --to-frame "$FRAME" --shot "$OUT/$size.png" --window "$size") \
    >"$OUT/$size.txt" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the replay in a $size window exited with $status: $(grep -a '^Replay\|^Cannot\|^Error' "$OUT/$size.txt")"
  grep -aqx "Replay shot $OUT/$size.png" "$OUT/$size.txt" ||
    fail "the replay in a $size window wrote no shot: $(grep -a '^Replay\|^Error' "$OUT/$size.txt")"
}

shot_in 1280x1024
expect_greater "$(region_mean "$OUT/1280x1024.png" 1280x1024+0+0)" 0.01 "the unscaled shot is black"
# Bars beside the frame, then bars above and below it.
for size in 1000x600 640x800; do
  shot_in "$size"
  [ "$(identify -format '%wx%h' "$OUT/$size.png")" = 1280x1024 ] ||
    fail "the shot of a $size window is $(identify -format '%wx%h' "$OUT/$size.png"), not the frame's 1280x1024"
  farthest=$(/usr/bin/convert "$OUT/1280x1024.png" "$OUT/$size.png" -compose difference -composite -separate \
    -format '%[fx:round(maxima*255)]\n' info: | sort -n | tail -n1)
  [ -n "$farthest" ] && [ "$farthest" -le 1 ] ||
    fail "the shot of a $size window differs from the unscaled one by ${farthest:-an unknown number of} levels in a channel"
done
echo "scaledShot: passed"
