#!/usr/bin/env bash
# Makes the committed recordings again from today's data: plays every scenario
# of scenarios.sh in the real game under its own X display with --record,
# checks that the recording replays with "Replay matched" and that the
# replay's last save equals the one the game wrote, and keeps the recording,
# that save and the golden frames the scenario marked.
# Usage: tests/replays/remake.sh [build-dir [scenario...]]
#   (default: build, which is built first, and every scenario)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "${1:-$root/build}")"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quonzel rundir -j 8 >/dev/null
game="$build/quonzel"
rundir="$build/run"
outroot="$build/replays-remake"

shift || true
names=("$@")
[ "${#names[@]}" -gt 0 ] || read -r -a names <<<"$(bash -c "source '$here/scenarios.sh'; echo \${SCENARIOS[@]}")"
for name in "${names[@]}"; do
  echo "remake: recording $name"
  (
    source "$root/tests/e2e/lib.sh" "$game" "$rundir" "$outroot" "$name"
    source "$root/tests/e2e/pixels.sh"
    source "$here/scenarios.sh"
    start_display
    export ALSOFT_DRIVERS=null
    "prepare_$name"
    GAME_ARGS=(--record "$WORK/$name.qrec")
    start_game
    "play_$name"
    tap_key q
    expect_exit 0
    slot_var="END_SLOT_$name"
    slot="${!slot_var}"
    [ -s "$WORK/saves/$slot/PlayerDataSAV.xml" ] || fail "the session left no save in slot $slot"

    # The replay runs in the same prepared directory with saves of its own.
    replay() { (cd "$WORK" && QUONZEL_REPLAY_SAVES="$WORK/replaySaves" ALSOFT_DRIVERS=null "$game" --replay "$WORK/$name.qrec" "$@"); }
    replay >"$OUT/replay.txt" 2>&1 || fail "the new recording does not replay: $(grep -a '^Replay\|^Cannot' "$OUT/replay.txt")"
    grep -aq "^Replay matched" "$OUT/replay.txt" || fail "the new recording does not replay"
    for file in universeSAV.xml PlayerDataSAV.xml; do
      cmp -s "$WORK/saves/$slot/$file" "$WORK/replaySaves/$slot/$file" ||
        fail "the replay's $file of slot $slot differs from the game's"
    done

    rm -f "$here/golden/$name"-*.png
    mkdir -p "$here/golden" "$here/$name.save"
    cp "$WORK/$name.qrec" "$here/$name.qrec"
    cp "$WORK/saves/$slot/universeSAV.xml" "$WORK/saves/$slot/PlayerDataSAV.xml" "$here/$name.save/"
    marks=$(python3 "$here/marks.py" "$WORK/$name.qrec")
    [ -n "$marks" ] || fail "the session marked no golden frame"
    for frame in $marks; do
      replay --to-frame "$frame" --shot "$here/golden/$name-$frame.png" >"$OUT/shot-$frame.txt" 2>&1 ||
        fail "no shot of frame $frame"
      [ -s "$here/golden/$name-$frame.png" ] || fail "no shot of frame $frame"
    done
    echo "remake: $name: $(grep -a '^Replay matched' "$OUT/replay.txt"), golden frames $marks"
  )
done
