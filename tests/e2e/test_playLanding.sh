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
start_ahead_of_meridian
planet_id=2
original=$(meridian_attr "$WORK/test.xml" drillLevel1)

start_game
save_until_landed 1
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
raise_drill_and_apply
sleep 0.3
screenshot applied
save_slot 2
stored=$(meridian_attr "$WORK/saves/2/universeSAV.xml" drillLevel1)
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
# A charged boost and full thrust until the ship is off the ground (a save shows it flying).
thrust_until_flying 4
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
