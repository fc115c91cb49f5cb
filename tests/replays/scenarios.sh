# The recorded sessions of the replay tests. Each scenario NAME has
#   prepare_NAME   changes the working directory's data before the game starts
#                  (run both when recording and when replaying),
#   play_NAME      plays it with xdotool as a person would (recording only),
#   END_SLOT_NAME  the save slot the session's last save went to.
# A golden frame is marked by pressing F12, a key the game ignores: the frame
# that took the press is shot from the replay.
# Sourced after tests/e2e/lib.sh, whose helpers these use.
SCENARIOS=(flight landing wormhole)

mark_golden() { xdotool key F12; sleep 0.3; }

# How many lines of the game's output are exactly the text.
count_lines() { grep -cxF -- "$1" "$OUT/stdout.txt" || true; }

# Waits until at least n lines of the game's output are exactly the text.
wait_for_count() {
  local text="$1" n="$2"
  for _ in $(seq 300); do
    [ "$(count_lines "$text")" -ge "$n" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "never printed '$text' $n times"
}

# Lays a wall with a mouse button, dragged along dx, dy steps, until the game
# has started it.
lay_wall() {
  local button="$1" dx="$2" dy="$3" walls
  walls=$(count_lines "Wall created")
  xdotool mousedown "$button"
  for _ in 1 2 3 4 5; do xdotool mousemove_relative -- "$dx" "$dy"; sleep 0.1; done
  wait_for_count "Wall created" $((walls + 1))
  sleep 0.3
  xdotool mouseup "$button"
}

# Flight with both walls, every weapon, the zoom and the world frame, and the
# ship computer opened in flight; saved into slot 1 at the end.
prepare_flight() { :; }
END_SLOT_flight=1
play_flight() {
  xdotool keydown w; sleep 0.8
  xdotool keydown d; sleep 0.4; xdotool keyup d
  sleep 0.3; xdotool keyup w
  xdotool mousemove_relative -- 60 -40; sleep 0.2
  lay_wall 1 25 10
  # The tool recharges only while no button is held.
  sleep 3
  lay_wall 3 -20 15
  local weapon
  for weapon in 1 2 3 4 5 6 7; do
    xdotool key "$weapon"; sleep 0.1
    xdotool keydown space; sleep 0.5; xdotool keyup space
  done
  mark_golden
  # Far enough out for the world's frame.
  for _ in $(seq 10); do xdotool click 5; sleep 0.05; done
  xdotool keydown a; sleep 0.3; xdotool keyup a
  mark_golden
  for _ in $(seq 10); do xdotool click 4; sleep 0.05; done
  xdotool key n; xdotool key n; xdotool key m
  xdotool key e
  wait_for_line "Event completed"
  wait_frames 3
  mark_golden
  save_slot 1
}

# Landing on Meridian, the ship computer, a drill level stored with Apply,
# and the take-off; saved into slot 2 at the end.
prepare_landing() { start_ahead_of_meridian; }
END_SLOT_landing=2
play_landing() {
  save_until_landed 1
  xdotool key e
  wait_for_line "Event completed"
  raise_drill_and_apply
  wait_frames 3
  mark_golden
  thrust_until_flying 2
}

# Through a wormhole into world 1, a save there, flight, and a load of that
# save; saved into slot 3 at the end.
prepare_wormhole() {
  local hx hy
  read -r hx hy <<<"$(sed -n 's/.*<wormhole xcoord="\([^"]*\)" ycoord="\([^"]*\)".*targetWorld="1".*/\1 \2/p' "$WORK/test.xml" | head -n1)"
  [ -n "$hx" ] || fail "no wormhole to world 1 in the universe file"
  set_start_position "$hx" "$hy"
}
END_SLOT_wormhole=3
play_wormhole() {
  for _ in $(seq 40); do
    save_slot 2
    [ "$(player_attr 2 activeWorld)" = "1" ] && break
    sleep 0.25
  done
  [ "$(player_attr 2 activeWorld)" = "1" ] || fail "the ship never reached world 1"
  mark_golden
  xdotool keydown w; sleep 1.0; xdotool keydown a; sleep 0.4; xdotool keyup a; xdotool keyup w
  load_slot 2
  wait_for_line "Loaded."
  xdotool keydown d; sleep 0.5; xdotool keyup d
  save_slot 3
}
