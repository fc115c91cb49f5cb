#!/usr/bin/env bash
# A person lands on a planet, opens the ship computer with e, sets a drill
# level with the slider and Apply, locks and unlocks the flight keys, takes off
# with a charged boost and closes the computer. The script's effects show in
# the output and in the saved planet data.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" playLanding
source "$(dirname "$0")/pixels.sh"

start_display
export ALSOFT_DRIVERS=null

# Start on Meridian's orbit a little ahead of the planet: its pull draws the ship down.
# An attribute of the planet Meridian in a universe file, wherever it stands in the tag.
meridian() {
  tr '\n' ' ' < "$1" | grep -o '<planet [^>]*>' | grep ' name="Meridian"' | head -n1 |
    sed -n "s/.* $2=\"\([^\"]*\)\".*/\1/p"
}
planet_attr() { meridian "$WORK/test.xml" "$1"; }
star_attr() { grep -B40 '<planet name="Meridian"' "$WORK/test.xml" | sed -n "s/.*<star [^>]* $1=\"\([^\"]*\)\".*/\1/p" | tail -n1; }
read -r sx sy r loc speed <<<"$(star_attr xcoord) $(star_attr ycoord) $(planet_attr orbitRadius) $(planet_attr initLoc) $(planet_attr orbitSpeed)"
read -r px py <<<"$(awk -v sx="$sx" -v sy="$sy" -v r="$r" -v a="$loc" -v s="$speed" 'BEGIN {
  a = (a + (s > 0 ? 3 : -3)) * 3.14 / 180; printf "%.0f %.0f", sx + r * cos(a), sy + r * sin(a) }')"
set_start_position "$px" "$py"
planet_id=2
original=$(planet_attr drillLevel1)

start_game
for _ in $(seq 40); do
  save_slot 1
  [ "$(player_attr 1 landed)" = "1" ] && break
  sleep 0.25
done
[ "$(player_attr 1 landed)" = "1" ] || fail "the ship never landed"
[ "$(player_attr 1 planetId)" = "$planet_id" ] || fail "landed on planet $(player_attr 1 planetId), not Meridian"
screenshot landed

# The ship computer of a landed ship has the drill control.
tap_key e
wait_for_line "Event completed"
grep -q "Table apply" "$OUT/stdout.txt" || fail "the ship computer has no Apply button"
# A save is made by a later frame, so the frame that drew the panel is on the screen.
save_slot 5
screenshot computer
panel_before=$(region_mean "$OUT/computer.png" 480x600+768+200)

# Two steps up with the slider's right arrow, then Apply: the record is written.
read -r ax ay <<<"$(element_centre landed drillSlider)"
slider_right=$(lua5.1 "$(dirname "$0")/uiLayout.lua" "$WORK/ui.lua" landed | awk '$1 == "drillSlider" { print $4 - 1, ($3 + $5) / 2 }')
read -r rx ry <<<"$slider_right"
click_at "$rx" "$ry"
click_at "$rx" "$ry"
read -r ax ay <<<"$(element_centre landed apply)"
click_at "$ax" "$ay"
sleep 0.3
screenshot applied
save_slot 2
stored=$(meridian "$WORK/saves/2/universeSAV.xml" drillLevel1)
[ -n "$stored" ] && [ "$stored" -gt "$original" ] && [ "$stored" -le "$((original + 2))" ] ||
  fail "drill level 1 of Meridian is '$stored' after Apply, expected $((original + 2))"
# The computer shows what Apply stored in its text beside the button, which
# was blank before.
stored_box=$(lua5.1 "$(dirname "$0")/uiLayout.lua" "$WORK/ui.lua" landed |
  awk '$1 == "stored" { printf "%dx%d+%d+%d", ($4 - $2) * 12.8, ($5 - $3) * 10.24, $2 * 12.8, (100 - $5) * 10.24 }')
[ -n "$stored_box" ] || fail "the ship computer has no stored-level text"
expect_greater "$(region_spread "$OUT/applied.png" "$stored_box")" \
  "$(awk -v s="$(region_spread "$OUT/computer.png" "$stored_box")" 'BEGIN { print s + 0.05 }')" \
  "the ship computer did not show the stored level"

# Locked keys keep the ship on the ground; unlocked, w takes it off with the boost.
read -r lx ly <<<"$(element_centre landed lockKeys)"
click_at "$lx" "$ly"
hold_key w 1.0
save_slot 3
[ "$(player_attr 3 landed)" = "1" ] || fail "the ship took off with its keys locked"
click_at "$lx" "$ly"
# Full thrust until the ship is off the ground (a save shows it flying).
xdotool keydown w
for _ in $(seq 20); do
  sleep 0.3
  save_slot 4
  [ "$(player_attr 4 landed)" = "0" ] && break
done
xdotool keyup w
[ "$(player_attr 4 landed)" = "0" ] || fail "the ship did not take off"
climbed=$(distance "$(player_attr 3 x)" "$(player_attr 3 y)" "$(player_attr 4 x)" "$(player_attr 4 y)")
expect_greater "$climbed" 30 "the take-off did not carry the ship away"
screenshot takenOff

# Close (where the last, landed, panel put it) drops the display: the
# computer's corner of the screen darkens again.
read -r cx cy <<<"$(element_centre landed close)"
click_at "$cx" "$cy"
wait_for_line "Deleting backdrop"
save_slot 5
screenshot closed
panel_after=$(region_mean "$OUT/closed.png" 480x600+768+200)
expect_greater "$panel_before" "$panel_after" "the ship computer is still on screen after Close"
tap_key q
expect_exit 0
echo "playLanding: passed"
