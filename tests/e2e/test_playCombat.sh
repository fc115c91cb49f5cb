#!/usr/bin/env bash
# A person fires every weapon slot, then clears the ships with c and sees the
# world topped up again.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" playCombat
source "$(dirname "$0")/pixels.sh"

start_display
export ALSOFT_DRIVERS=null
start_game

# During each burst a save shows the player's shots in flight (faction 0), with their
# types; the trigger is still held, so even the short-lived ones are there.
: > "$OUT/fired.txt"
# A slow build fires fewer shots in the same time, so the saves are taken again
# and again, while the trigger is held, until one shows a type not seen before
# (the laser, a beam, never does: it gets its few tries).
player_shots() {
  grep -o '<projectileData [^>]*>' "$WORK/saves/1/universeSAV.xml" | grep ' faction="0"' |
    grep -o 'shotType="[0-9]*"' | grep -o '[0-9]*' || true
}
for slot in 1 2 3 4 5 6 7; do
  tap_key "$slot"
  xdotool keydown space
  for _ in $(seq 8); do
    sleep 0.3
    save_slot 1
    shots=$(player_shots)
    if [ -n "$shots" ] && comm -23 <(echo "$shots" | sort -u) <(sort -u "$OUT/fired.txt") | grep -q .; then
      break
    fi
  done
  xdotool keyup space
  [ "$(player_attr 1 activeWeaponIndex)" = "$((slot - 1))" ] || fail "key $slot did not select weapon $((slot - 1))"
  [ -z "$shots" ] || echo "$shots" >> "$OUT/fired.txt"
  [ "$slot" = 6 ] && screenshot firing
done

# The shots carry the types of the player's weapons: all but the laser, which is a beam.
armament=$(sed -n 's/.*<armament \(.*\)\/>.*/\1/p' "$WORK/saves/1/PlayerDataSAV.xml" | grep -o '"[0-9]*"' | tr -d '"' | sort -u)
kinds=$(comm -12 <(echo "$armament") <(sort -u "$OUT/fired.txt") | wc -l)
[ "$kinds" -ge 4 ] || fail "only $kinds of the player's weapon types were seen in flight"

before=$(grep -c "^Ival: 1$" "$OUT/stdout.txt" || true)
tap_key c
sleep 0.5
after=$(grep -c "^Ival: 1$" "$OUT/stdout.txt" || true)
[ "$after" -gt "$before" ] || fail "clearing the ships was not followed by the top-up"
save_slot 2
ships=$(awk '/<world /{w++} w==1 && /<shipData /{n++} END {print n+0}' "$WORK/saves/2/universeSAV.xml")
[ "$ships" -ge 5 ] || fail "world 0 holds $ships ships after the top-up"
screenshot toppedUp
tap_key q
expect_exit 0
echo "playCombat: passed"
