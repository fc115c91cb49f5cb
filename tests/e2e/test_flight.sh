#!/usr/bin/env bash
# A person flies: holds w, turns, lays a wall with each mouse button, zooms,
# and quits. Mid-flight the screen shows the starfield, the ship, both HUD
# panels and the statistics text.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" flight
source "$(dirname "$0")/pixels.sh"

start_display
export ALSOFT_DRIVERS=null
start_game

xdotool keydown w
sleep 0.8
xdotool keydown d
sleep 0.4
xdotool keyup d
sleep 0.4
xdotool keyup w
screenshot flying

# A repelling wall with the left button (the shipped tool's left half has mass -120),
# dragged across the view, then an attracting one (+120) with the right button.
xdotool mousemove_relative -- 60 -40
# Each button is held until its wall has started (a slow machine may take a
# while to reach the next frame), and dragged on a little.
xdotool mousedown 1
for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 25 10; sleep 0.1; done
wait_for_pattern "^ML" 30
sleep 0.2
screenshot leftWall
xdotool mouseup 1
# The tool recharges only while no button is held.
sleep 3
xdotool mousedown 3
for _ in 1 2 3 4 5; do xdotool mousemove_relative -- -20 15; sleep 0.1; done
wait_for_pattern "^MR" 30
sleep 0.2
screenshot walls
xdotool mouseup 3
sleep 0.3
xdotool click 4
xdotool click 4
sleep 0.3
tap_key q
expect_exit 0

# One wall for each press: a release ends the wall and lays nothing more.
walls=$(grep -cx "Wall created" "$OUT/stdout.txt" || true)
[ "$walls" -eq 2 ] || fail "$walls gravity walls for two presses"
grep -q "^ML" "$OUT/stdout.txt" || fail "the left part of the gravity tool was not used"
grep -q "^MR" "$OUT/stdout.txt" || fail "the right part of the gravity tool was not used"

shot="$OUT/flying.png"
# The whole screen is neither blank nor flat.
expect_greater "$(region_spread "$shot" 1280x1024+0+0)" 0.02 "the screenshot is flat"
# The radar (top-left) and the map (top-right) panels are drawn.
expect_greater "$(region_mean "$shot" 200x200+0+0)" 0.03 "no radar panel at the top-left"
expect_greater "$(region_mean "$shot" 200x200+1080+0)" 0.03 "no map panel at the top-right"
expect_greater "$(region_spread "$shot" 200x200+0+0)" 0.03 "the radar panel is flat"
# The statistics text at the bottom-left has bright glyph pixels.
expect_greater "$(region_spread "$shot" 260x150+0+874)" 0.1 "no statistics text at the bottom-left"
# The background shows stars between the panels.
expect_greater "$(region_spread "$shot" 600x400+340+250)" 0.01 "no starfield in the middle"
# Each wall shows while it is being laid, at the cursor in the middle of the
# screen: one part of the tool attracts and draws red, the other repels and
# draws blue.
strip_pixels() {
  /usr/bin/convert "$1" -crop 1280x500+0+200 +repage -fx "$2" -format '%[fx:round(mean*w*h)]' info:
}
gain() { echo $(( $(strip_pixels "$1" "$2") - $(strip_pixels "$shot" "$2") )); }
red='r > 0.75 && g < 0.2 && b < 0.2'
blue='b > 0.75 && r < 0.2 && g < 0.2'
read -r left_red left_blue right_red right_blue <<<"$(gain "$OUT/leftWall.png" "$red") $(gain "$OUT/leftWall.png" "$blue") $(gain "$OUT/walls.png" "$red") $(gain "$OUT/walls.png" "$blue")"
{ [ "$left_red" -gt 20 ] && [ "$right_blue" -gt 20 ]; } || { [ "$left_blue" -gt 20 ] && [ "$right_red" -gt 20 ]; } ||
  fail "the walls do not show as one red and one blue strip (left button: $left_red red, $left_blue blue; right: $right_red red, $right_blue blue)"
echo "flight: passed"
