#!/usr/bin/env bash
# What a replay refuses and how it says so: a truncated recording, another
# format version and changed data files get one line and exit 1, a game that
# drifts from its recording exit 3; a replay never touches the player's saves;
# a recording cut off by a killed game still replays; and without --record
# the game writes nothing new; q stops a replay where it stands; --shot
# without --to-frame writes the last frame the replay drew.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" replayRefusals
source "$(dirname "$0")/pixels.sh"
REPLAYS="$(cd "$(dirname "$0")/../replays" && pwd)"

start_display
export ALSOFT_DRIVERS=null
RECORDING="$REPLAYS/flight.qrec"

# Runs the game in the working directory; its status goes into STATUS.
run_game() {
  STATUS=0
  (cd "$WORK" && exec env "${GAME_ENV[@]}" "$GAME" "$@") >"$OUT/run.txt" 2>&1 || STATUS=$?
}

# Writes the recording with the 32-bit little-endian number at a byte offset replaced.
patched() {
  cp "$RECORDING" "$WORK/patched.qrec"
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(( $2 & 255 )) $(( ($2 >> 8) & 255 )) $(( ($2 >> 16) & 255 )) $(( ($2 >> 24) & 255 )))" |
    dd of="$WORK/patched.qrec" bs=1 seek="$1" conv=notrunc status=none
}

expect_refusal() {
  local why="$1" pattern="$2"
  [ "$STATUS" -eq 1 ] || fail "$why: exit status $STATUS, expected 1"
  [ "$(grep -ac "^Cannot replay" "$OUT/run.txt")" -eq 1 ] || fail "$why: not one 'Cannot replay' line: $(cat "$OUT/run.txt")"
  grep -aqE "$pattern" "$OUT/run.txt" || fail "$why: the line does not say why: $(grep -a '^Cannot' "$OUT/run.txt")"
  ! grep -aq "^Starting this thing" "$OUT/run.txt" || fail "$why: the game started anyway"
}

head -c $(( $(stat -c %s "$RECORDING") / 2 )) "$RECORDING" >"$WORK/half.qrec"
run_game --replay "$WORK/half.qrec"
expect_refusal "half a recording" "^Cannot replay .*half.qrec: the file is truncated after frame [0-9]+$"

patched 4 2
run_game --replay "$WORK/patched.qrec"
expect_refusal "another version" ": format version 2, this game replays version 1$"

cp "$WORK/relations.xml" "$WORK/relations.orig"
echo "<!-- changed -->" >>"$WORK/relations.xml"
run_game --replay "$RECORDING"
expect_refusal "a changed data file" ': these files differ from the recorded ones: "relations.xml"$'
mv "$WORK/relations.orig" "$WORK/relations.xml"

# Another seed: the game goes its own way from the first frame, which the
# first digest shows; the replay goes on to the end.
patched 8 12345
run_game --replay "$WORK/patched.qrec"
[ "$STATUS" -eq 3 ] || fail "a drifting replay: exit status $STATUS, expected 3"
grep -aqE "^Replay drifted at frame 60: .*random generator" "$OUT/run.txt" ||
  fail "no drift reported at the first digest: $(grep -a '^Replay' "$OUT/run.txt")"
[ "$(grep -ac "^Replay drifted" "$OUT/run.txt")" -eq 1 ] || fail "the drift is reported more than once"
! grep -aq "^Replay matched" "$OUT/run.txt" || fail "a drifting replay says it matched"

# The player's slot 1 stays as it was, though the session saved into slot 1.
mkdir -p "$WORK/saves/1"
echo "mine" >"$WORK/saves/1/universeSAV.xml"
echo "mine too" >"$WORK/saves/1/PlayerDataSAV.xml"
run_game --replay "$RECORDING" --to-frame 1000000
[ "$STATUS" -eq 0 ] || fail "the replay failed: $(grep -a '^Replay\|^Cannot' "$OUT/run.txt")"
grep -aq "^Replay matched" "$OUT/run.txt" || fail "the replay did not match"
[ "$(cat "$WORK/saves/1/universeSAV.xml") $(cat "$WORK/saves/1/PlayerDataSAV.xml")" = "mine mine too" ] ||
  fail "the replay changed the player's saves"

# --to-frame alone stops there.
run_game --replay "$RECORDING" --to-frame 30
[ "$STATUS" -eq 0 ] && grep -aqx "Replay matched 30 frames" "$OUT/run.txt" || fail "--to-frame 30 did not stop at frame 30"

# q stops a replay where it stands, which says so; the shot is of the frame
# it stopped at.
(cd "$WORK" && exec env "${GAME_ENV[@]}" "$GAME" --replay "$RECORDING" --shot "$OUT/stopped.png") >"$OUT/stdout.txt" 2>&1 &
GAME_PID=$!
wait_for_line "Done with that, now starting main loop" 60
wait_for_pattern "^Ival: 1$" 30
tap_key q
expect_exit 0
grep -aqE "^Replay stopped at frame [0-9]+$" "$OUT/stdout.txt" || fail "a replay stopped with q does not say where it stopped"
! grep -aq "^Replay matched" "$OUT/stdout.txt" || fail "a stopped replay says it matched"
grep -aqx "Replay shot $OUT/stopped.png" "$OUT/stdout.txt" && [ -s "$OUT/stopped.png" ] ||
  fail "a replay stopped with q wrote no shot: $(grep -a '^Replay\|^Error' "$OUT/stdout.txt")"
expect_greater "$(region_mean "$OUT/stopped.png" 1280x1024+0+0)" 0.01 "the stopped replay's shot is black"

# A recording whose game was killed keeps its whole frames up to the last
# second and replays them.
GAME_ARGS=(--record "$WORK/killed.qrec")
start_game
xdotool keydown w; sleep 1; xdotool keydown d; sleep 1; xdotool keyup d; sleep 1; xdotool keyup w
kill -9 "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true; GAME_PID=""
run_game --replay "$WORK/killed.qrec"
[ "$STATUS" -eq 0 ] || fail "the killed game's recording does not replay: $(grep -a '^Replay\|^Cannot' "$OUT/run.txt")"
grep -aq "the recording has no end mark" "$OUT/run.txt" || fail "the cut-off recording is not reported as such"
frames=$(sed -n 's/^Replay matched \([0-9]*\) frames$/\1/p' "$OUT/run.txt")
[ -n "$frames" ] && [ "$frames" -gt 30 ] || fail "the killed game's recording kept too little: '$frames' frames"

# --shot alone writes the last frame replayed: the same picture as a stop
# at that frame.
run_game --replay "$WORK/killed.qrec" --shot "$OUT/last.png"
grep -aqx "Replay shot $OUT/last.png" "$OUT/run.txt" || fail "--shot alone wrote no shot: $(grep -a '^Replay\|^Error' "$OUT/run.txt")"
run_game --replay "$WORK/killed.qrec" --to-frame "$frames" --shot "$OUT/frame-$frames.png"
differing=$(/usr/bin/compare -metric AE "$OUT/last.png" "$OUT/frame-$frames.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "--shot alone is not the picture of the last frame, $frames: $differing pixels differ"

# Without --record the game writes nothing but what it always wrote.
rm -rf "$WORK/saves" "$WORK"/*.qrec "$WORK/patched.qrec" "$WORK/half.qrec"
touch "$OUT/before"
GAME_ARGS=()
start_game
xdotool keydown w; sleep 0.5; xdotool keyup w
tap_key q
expect_exit 0
new=$(find "$WORK" -newer "$OUT/before" \( -type f -o -type d \) ! -path "$WORK" | head -n5)
[ -z "$new" ] || fail "the game wrote files without --record: $new"
echo "replayRefusals: passed"
