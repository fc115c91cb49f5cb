#!/usr/bin/env bash
# Every committed recording replays with "Replay matched": its state digests
# agree, the save the session made last equals the committed one byte for
# byte, and the marked frames look like the golden pictures (within a
# tolerance for the software renderer's rounding). A failed picture leaves
# its difference image beside the shot.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" replay
source "$(dirname "$0")/pixels.sh"
REPLAYS="$(cd "$(dirname "$0")/../replays" && pwd)"
source "$REPLAYS/scenarios.sh"

start_display
export ALSOFT_DRIVERS=null

# A pixel differs when a channel is off by more than FUZZ; a frame matches
# while no more than MAXPIXELS of its pixels differ.
FUZZ=12%
MAXPIXELS=40

replay_in_work() {
  local name="$1"; shift
  (cd "$WORK" && QUONZEL_REPLAY_SAVES="$WORK/replaySaves" exec env "${GAME_ENV[@]}" "$GAME" --replay "$REPLAYS/$name.qrec" "$@")
}

failures=()
for name in "${SCENARIOS[@]}"; do
  [ -f "$REPLAYS/$name.qrec" ] || fail "no recording $name.qrec (tests/replays/remake.sh makes them)"
  # The scenario's own data, in a fresh copy of the run-time files.
  rm -rf "${WORK:?}"/*
  cp -r "$RUNDIR"/. "$WORK"/
  "prepare_$name"

  status=0
  replay_in_work "$name" >"$OUT/$name.txt" 2>"$OUT/$name.err" || status=$?
  grep -a "^Replay\|^Cannot" "$OUT/$name.txt" || true
  [ "$status" -eq 0 ] || fail "$name: replay exit status $status"
  grep -aq "^Replay matched" "$OUT/$name.txt" || fail "$name: no 'Replay matched'"
  slot_var="END_SLOT_$name"
  for file in universeSAV.xml PlayerDataSAV.xml; do
    cmp "$REPLAYS/$name.save/$file" "$WORK/replaySaves/${!slot_var}/$file" ||
      fail "$name: the replayed $file differs from the committed one"
  done

  for golden in "$REPLAYS/golden/$name"-*.png; do
    [ -f "$golden" ] || continue
    frame="${golden##*-}"; frame="${frame%.png}"
    shot="$OUT/$name-$frame.png"
    replay_in_work "$name" --to-frame "$frame" --shot "$shot" >"$OUT/$name-$frame.txt" 2>&1 ||
      fail "$name: the replay to frame $frame failed"
    differing=$(/usr/bin/compare -metric AE -fuzz "$FUZZ" "$golden" "$shot" "$OUT/$name-$frame-diff.png" 2>&1 >/dev/null || true)
    differing="${differing%% *}"
    if awk -v n="$differing" -v m="$MAXPIXELS" 'BEGIN { exit !(n + 0 <= m && n != "") }'; then
      rm -f "$OUT/$name-$frame-diff.png"
    else
      failures+=("$name frame $frame: $differing pixels differ (see $OUT/$name-$frame-diff.png)")
    fi
  done
done
[ "${#failures[@]}" -eq 0 ] || fail "golden frames differ: ${failures[*]}"
echo "replay: passed (${SCENARIOS[*]})"
