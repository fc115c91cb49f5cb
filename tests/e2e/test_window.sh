#!/usr/bin/env bash
# A player with a small screen starts the game with --window 1000x600 and
# --volume 0: the window has that size, the frame fills its height between
# black bars, the ship computer's Close button takes a click where the scaled
# frame shows it, and the engine is silent. Started again without options,
# the game remembers both.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" window
source "$(dirname "$0")/pixels.sh"

# Without a display: --help and --version answer without a window; a bad
# option prints the usage and exits 2, remembering nothing.
while read -r status expected options; do
  code=0
  (cd "$WORK" && env -u DISPLAY "${GAME_ENV[@]}" "$GAME" $options >"$OUT/answer.txt" 2>&1) || code=$?
  [ "$code" -eq "$status" ] || fail "quonzel $options exited with $code, not $status"
  grep -q -- "$expected" "$OUT/answer.txt" || fail "quonzel $options did not print $expected"
done <<'CASES'
0 --window --help
0 ^quonzel --version
2 Usage: --bogus
2 --window --window 10x10
2 --volume --volume 101
2 Usage: --fullscreen --volume
CASES
[ ! -e "$WORK/settings.ini" ] || fail "an option that was refused was remembered"

start_display
record_sound_to "$OUT/sound.wav"

# The frame (1280 x 1024) scaled into 1000 x 600: 750 x 600 at x = 125.
WIDTH=1000 HEIGHT=600 LEFT=125 FRAME=750

expect_window_size() {
  local size
  size="$(xwininfo -id "$GAME_WINDOW" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')"
  [ "$size" = "${WIDTH}x${HEIGHT}" ] || fail "the window is $size, not ${WIDTH}x${HEIGHT}"
}

# A window pixel from a place on the frame in percent (origin bottom-left).
window_x() { awk -v p="$1" -v l="$LEFT" -v f="$FRAME" 'BEGIN { printf "%d", l + p / 100 * f }'; }
window_y() { awk -v p="$1" -v h="$HEIGHT" 'BEGIN { printf "%d", h - p / 100 * h }'; }

silent_recording() {
  local rms
  rms="$(sox "$OUT/sound.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')"
  [ -n "$rms" ] || fail "no sound was recorded"
  awk -v rms="$rms" 'BEGIN { exit !(rms < 0.0005) }' || fail "the engine sounds at volume 0 (RMS $rms)"
}

start_game --window ${WIDTH}x${HEIGHT} --volume 0
expect_window_size
import -display "$DISPLAY" -window "$GAME_WINDOW" "$OUT/flying.png"

# Bars at both sides, nothing drawn on them; the frame's top and bottom rows
# (radar and map at the top corners, the frame-time grid along the bottom)
# reach the window's edges.
bar=$((WIDTH - LEFT - FRAME))
for region in "${LEFT}x${HEIGHT}+0+0" "${bar}x${HEIGHT}+$((LEFT + FRAME))+0"; do
  mean=$(region_mean "$OUT/flying.png" "$region")
  awk -v m="$mean" 'BEGIN { exit !(m == 0) }' || fail "the bar $region is not black (mean $mean)"
done
expect_greater "$(region_mean "$OUT/flying.png" 20x20+$((LEFT + 20))+20)" 0.05 "no radar at the frame's top-left corner"
expect_greater "$(region_mean "$OUT/flying.png" 20x20+$((LEFT + FRAME - 40))+20)" 0.05 "no map at the frame's top-right corner"
expect_greater "$(region_mean "$OUT/flying.png" 20x4+$((LEFT + 200))+$((HEIGHT - 8)))" 0.02 "no frame-time grid along the bottom"

# The ship computer; its Close button where the scaled frame puts it.
tap_key e
wait_for_line "Set name: shipComputer"
read -r cx cy <<<"$(element_centre flying close)"
read -r px1 py1 px2 py2 <<<"$(lua5.1 "$(dirname "$0")/uiLayout.lua" "$WORK/ui.lua" flying |
  awk '$1 == "frame" { print $2, $3, $4, $5 }')"
panel="$(( $(window_x "$px2") - $(window_x "$px1") - 20 ))x$(( $(window_y "$py1") - $(window_y "$py2") - 20 ))+$(( $(window_x "$px1") + 10 ))+$(( $(window_y "$py2") + 10 ))"
wait_frames 2
import -display "$DISPLAY" -window "$GAME_WINDOW" "$OUT/computer.png"
panel_open=$(region_mean "$OUT/computer.png" "$panel")

# The cursor marker is drawn over the button's scaled place.
cursor_to "$cx" "$cy"
wait_frames 2
import -display "$DISPLAY" -window "$GAME_WINDOW" "$OUT/hover.png"
spot="12x12+$(( $(window_x "$cx") - 6 ))+$(( $(window_y "$cy") - 6 ))"
[ "$(region_mean "$OUT/computer.png" "$spot")" != "$(region_mean "$OUT/hover.png" "$spot")" ] ||
  fail "nothing changed at the button's scaled place ($spot) when the cursor came"

# The press, with the cursor just seen over the button.
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
wait_for_line "Deleting close"
# The display is drawn once more in the frame that drops it: look until it is gone.
for _ in $(seq 50); do
  import -display "$DISPLAY" -window "$GAME_WINDOW" "$OUT/closed.png"
  panel_closed=$(region_mean "$OUT/closed.png" "$panel")
  awk -v a="$panel_open" -v b="$panel_closed" 'BEGIN { exit !(a > b) }' && break
  sleep 0.2
done
expect_greater "$panel_open" "$panel_closed" "the ship computer is still on screen after Close"
tap_key q
expect_exit 0
silent_recording
grep -qx "window=${WIDTH}x${HEIGHT}" "$WORK/settings.ini" || fail "the window size was not remembered"
mv "$OUT/stdout.txt" "$OUT/stdout-first.txt"

# Without options: the same window and the same silence.
rm -f "$OUT/sound.wav"
start_game
expect_window_size
tap_key q
expect_exit 0
silent_recording
echo "window: passed"
