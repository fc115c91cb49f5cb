#!/usr/bin/env bash
# A person flies, saves, flies on, loads the save back and finds the ship where
# it was saved; loading an empty slot says so and changes nothing.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" playSaveLoad
source "$(dirname "$0")/pixels.sh"

start_display
export ALSOFT_DRIVERS=null
start_game

save_slot 1
xdotool keydown w; sleep 1.2; xdotool keydown d; sleep 1.0; xdotool keyup d; sleep 0.3; xdotool keyup w
save_slot 2
screenshot saved

# Flying with w held and turning moved the ship and changed its heading.
moved=$(distance "$(player_attr 1 x)" "$(player_attr 1 y)" "$(player_attr 2 x)" "$(player_attr 2 y)")
expect_greater "$moved" 100 "the ship did not move between the saves"
[ "$(player_attr 1 theta)" != "$(player_attr 2 theta)" ] || fail "the heading did not change"

# Fly away (slot 4 records where to), then bring back the second save. The
# loaded ship goes on at its saved speed, so it is compared with where it had got to.
xdotool keydown w; sleep 1.5; xdotool keyup w
xdotool keydown a; sleep 0.3; xdotool keyup a
tap_key e
wait_for_line "Set name: shipComputer"
save_slot 4
load_slot 2
# The load dropped the ship computer; e opens it again.
tap_key e
sleep 0.5
[ "$(grep -c "^Set name: shipComputer$" "$OUT/stdout.txt")" -eq 2 ] || fail "the ship computer did not open again after the load"
save_slot 3
screenshot loaded
# Where the loaded ship should be at the third save: the saved position carried
# on at the saved speed for the game time since (the load restores the clock).
game_time() { grep -o '<universe [^>]*>' "$WORK/saves/$1/universeSAV.xml" | sed -n 's/.* time="\([0-9]*\)".*/\1/p'; }
elapsed=$(( $(game_time 3) - $(game_time 2) ))
read -r ex ey <<<"$(awk -v x="$(player_attr 2 x)" -v y="$(player_attr 2 y)" -v vx="$(player_attr 2 xSpd)" \
  -v vy="$(player_attr 2 ySpd)" -v t="$elapsed" 'BEGIN { printf "%f %f", x + vx * t, y + vy * t }')"
flown=$(distance "$ex" "$ey" "$(player_attr 4 x)" "$(player_attr 4 y)")
back=$(distance "$ex" "$ey" "$(player_attr 3 x)" "$(player_attr 3 y)")
awk -v b="$back" -v f="$flown" 'BEGIN { exit !(b < 500 && b < f) }' ||
  fail "after loading, the ship is $back units from where the save would have carried it ($flown for the unloaded flight)"
[ "$(player_attr 3 theta)" = "$(player_attr 2 theta)" ] || fail "the loaded heading is not the saved one"
[ "$(player_attr 3 activeWorld)" = "$(player_attr 2 activeWorld)" ] || fail "the loaded ship is in another world"
grep -q "shipData" "$WORK/saves/3/universeSAV.xml" || fail "the loaded game has no ships"

# An empty slot is reported and the game goes on.
xdotool key F5
wait_for_line "Error, bad save path 5"
tap_key q
expect_exit 0
echo "playSaveLoad: passed (loaded ship $back units from its carried-on save, $flown for the unloaded flight)"
