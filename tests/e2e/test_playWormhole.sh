#!/usr/bin/env bash
# A ship that starts on a wormhole comes out in the world it leads to, at its
# arrival point, and is not sent straight back.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" playWormhole
source "$(dirname "$0")/pixels.sh"

start_display
export ALSOFT_DRIVERS=null
# The first wormhole of world 0 leads to world 1, arriving at its target point.
read -r hx hy tx ty <<<"$(sed -n 's/.*<wormhole xcoord="\([^"]*\)" ycoord="\([^"]*\)".*targetWorld="1" targetXcoord="\([^"]*\)" targetYcoord="\([^"]*\)".*/\1 \2 \3 \4/p' "$WORK/test.xml" | head -n1)"
[ -n "$tx" ] || fail "no wormhole to world 1 in the universe file"
set_start_position "$hx" "$hy"
# Nothing pulls the ship away from where it arrives, however long the first frames take.
sed -i 's/ density="[^"]*"/ density="0"/g' "$WORK/test.xml"
start_game
save_slot 1
sleep 1.5
screenshot arrived
[ "$(player_attr 1 activeWorld)" = "1" ] || fail "the ship is in world $(player_attr 1 activeWorld), not 1"
away=$(distance "$(player_attr 1 x)" "$(player_attr 1 y)" "$tx" "$ty")
awk -v d="$away" 'BEGIN { exit !(d < 600) }' || fail "the ship is $away units from the arrival point"
tap_key q
expect_exit 0
echo "playWormhole: passed"
