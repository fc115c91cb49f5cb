# Shared steps of the end-to-end tests: a private X display, a fresh working
# directory with the shipped run-time files, the real game started in it and
# driven with xdotool as a person would.
# Usage: source lib.sh GAME_BINARY RUN_DIR OUTPUT_DIR SCENARIO_NAME
set -euo pipefail

GAME="$1"
RUNDIR="$2"
OUTROOT="$3"
SCENARIO="$4"

OUT="$OUTROOT/$SCENARIO"
rm -rf "$OUT"
mkdir -p "$OUT"
WORK="$(mktemp -d "/tmp/quonzel-e2e-$SCENARIO-XXXXXX")"
cp -r "$RUNDIR"/. "$WORK"/
# Options remembered by a game run by hand in the build's directory are not the test's.
rm -f "$WORK/settings.ini"
GAME_PID=""
XVFB_PID=""

cleanup() {
  # The files the game wrote stay with the scenario's output.
  [ -d "$WORK/saves" ] && cp -r "$WORK/saves" "$OUT/" 2>/dev/null
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -9 "$GAME_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$SCENARIO]: $*"
  if [ -f "$OUT/stdout.txt" ]; then echo "--- game output (last 40 lines)"; tail -n 40 "$OUT/stdout.txt"; fi
  exit 1
}

# A display of our own, so scenarios never share a pointer grab. With
# QUONZEL_DISPLAYS=FIRST-LAST the display is the first free number of that
# range (for a machine shared with others who have ranges of their own);
# otherwise the X server picks a free one.
start_display() {
  local fdfile="$OUT/display"
  if [ -n "${QUONZEL_DISPLAYS:-}" ]; then
    local n
    for n in $(seq "${QUONZEL_DISPLAYS%-*}" "${QUONZEL_DISPLAYS#*-}"); do
      [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp 2>"$OUT/xvfb.log" &
      XVFB_PID=$!
      for _ in $(seq 100); do
        kill -0 "$XVFB_PID" 2>/dev/null || break
        # Ours once the lock holds our server's number and its socket is there.
        if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
          export DISPLAY=":$n"
          return 0
        fi
        sleep 0.05
      done
      kill "$XVFB_PID" 2>/dev/null || true
      XVFB_PID=""
    done
    fail "no free display in $QUONZEL_DISPLAYS"
  fi
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fdfile" 2>"$OUT/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fdfile")"
}

# Records the game's sound into a wave file through OpenAL Soft's wave backend.
record_sound_to() {
  cat > "$WORK/alsoft.conf" <<CONF
[general]
drivers = wave
sample-type = int16
channels = mono
frequency = 22050
[wave]
file = $1
CONF
  export ALSOFT_CONF="$WORK/alsoft.conf"
}

# The environment the game starts with: a sanitised build preloads the library
# that keeps the graphics driver loaded for the leak checker.
GAME_ENV=()
if [ -n "${GAME_PRELOAD:-}" ]; then
  GAME_ENV=(LD_PRELOAD="$GAME_PRELOAD" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0")
fi

# Options the game is started with (a recording, for instance).
GAME_ARGS=()

# Starts the game in the working directory, with GAME_ARGS and the given options.
start_game() {
  (cd "$WORK" && exec env "${GAME_ENV[@]}" "$GAME" "${GAME_ARGS[@]}" "$@" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt") &
  GAME_PID=$!
  local window=""
  for _ in $(seq 300); do
    window="$(xdotool search --name '^Quonzel$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window opened"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window captioned Quonzel"
  GAME_WINDOW="$window"
  xdotool windowfocus "$GAME_WINDOW" 2>/dev/null || true
  wait_for_line "Done with that, now starting main loop" 60
  # The first frame tops the world up with one ship of each type, and so does
  # the second: once the second has begun, the first is on the screen.
  for _ in $(seq 600); do
    [ "$(grep -c "^Ival: 1$" "$OUT/stdout.txt" || true)" -ge 2 ] && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5
}

# Waits until grep, with the flag given (-F a text, -E a pattern), finds a line
# of the game's output; fails with the message after the seconds.
wait_for_output() {
  local flag="$1" text="$2" seconds="$3" message="$4"
  for _ in $(seq $((seconds * 10))); do
    grep -q "$flag" -- "$text" "$OUT/stdout.txt" 2>/dev/null && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "$flag" -- "$text" "$OUT/stdout.txt" 2>/dev/null || fail "$message"
}

# Waits until the game has printed a line containing the text.
wait_for_line() { wait_for_output -F "$1" "${2:-20}" "never printed: $1"; }

# Waits until the game has printed a line matching the extended regular expression.
wait_for_pattern() { wait_for_output -E "$1" "${2:-20}" "never printed a line like: $1"; }

hold_key() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

tap_key() {
  hold_key "$1" 0.15
}

screenshot() {
  import -display "$DISPLAY" -window root "$OUT/$1.png"
}

# Waits for the game to end and checks its exit status.
expect_exit() {
  local expected="$1" status=0
  for _ in $(seq 200); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$GAME_PID" 2>/dev/null; then fail "the game did not end"; fi
  wait "$GAME_PID" || status=$?
  GAME_PID=""
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

# Checks that the given lines appear in stdout in this order (not necessarily adjacent).
expect_lines_in_order() {
  local from=1 line number
  for line in "$@"; do
    number="$(tail -n +"$from" "$OUT/stdout.txt" | grep -nxF -- "$line" | head -n1 | cut -d: -f1 || true)"
    [ -n "$number" ] || fail "missing or out of order: '$line'"
    from=$((from + number))
  done
}

# Moves the game's virtual cursor to (x, y) in percent of the window: first
# into the bottom-left corner, where it is held, then out by whole counts
# (0.15 percent each) in moves small enough for the pointer to follow.
cursor_to() {
  local x="$1" y="$2" dx dy step
  xdotool mousemove_relative -- -500 500; sleep 0.1
  xdotool mousemove_relative -- -500 500; sleep 0.1
  dx=$(awk -v v="$x" 'BEGIN { printf "%d", v / 0.15 + 0.5 }')
  dy=$(awk -v v="$y" 'BEGIN { printf "%d", v / 0.15 + 0.5 }')
  while [ "$dx" -gt 0 ] || [ "$dy" -gt 0 ]; do
    step_x=$(( dx > 300 ? 300 : dx ))
    step_y=$(( dy > 300 ? 300 : dy ))
    xdotool mousemove_relative -- "$step_x" "-$step_y"
    dx=$((dx - step_x)); dy=$((dy - step_y))
    sleep 0.1
  done
  sleep 0.2
}

# Waits for n more frames of a game with a display open: the update pass
# prints one line per display and frame.
# With a second argument, a display that closed meanwhile is no failure.
wait_frames() {
  local n="$1" closing="${2:-}" start now
  start=$(grep -c "^Top of uiDisplay update$" "$OUT/stdout.txt" || true)
  for _ in $(seq 300); do
    now=$(grep -c "^Top of uiDisplay update$" "$OUT/stdout.txt" || true)
    [ "$now" -ge $((start + n)) ] && return 0
    [ -n "$closing" ] && [ "$now" -gt "$start" ] && { sleep 1; return 0; }
    sleep 0.1
  done
  [ -n "$closing" ] || fail "the game stopped drawing frames"
}

# A click on a display: the cursor is moved there and seen by a whole frame
# before the press, and the press is handled before the next move.
click_at() {
  cursor_to "$1" "$2"
  wait_frames 2
  xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
  wait_frames 2 closing
}

# The centre of a ship-computer element, from the script run by a stand-in host.
element_centre() {
  lua5.1 "$(dirname "${BASH_SOURCE[0]}")/uiLayout.lua" "$WORK/ui.lua" "$1" |
    awk -v name="$2" '$1 == name { printf "%s %s", ($2 + $4) / 2, ($3 + $5) / 2 }'
}

save_slot() {
  rm -f "$WORK/saves/$1/PlayerDataSAV.xml"
  xdotool keydown "shift+F$1"; sleep 0.2; xdotool keyup "shift+F$1"
  # A slow build may take a while to reach its next frame.
  for _ in $(seq 150); do
    [ -s "$WORK/saves/$1/PlayerDataSAV.xml" ] && break
    sleep 0.1
  done
  [ -s "$WORK/saves/$1/PlayerDataSAV.xml" ] || fail "slot $1 was not saved"
}

load_slot() {
  local before
  before=$(grep -c "^Loading game$" "$OUT/stdout.txt" || true)
  xdotool key "F$1"
  for _ in $(seq 150); do
    [ "$(grep -c "^Loading game$" "$OUT/stdout.txt" || true)" -gt "$before" ] && break
    sleep 0.1
  done
  sleep 0.5
}

# An attribute of the saved player of a slot.
player_attr() {
  sed -n "s/.*<player [^>]*\b$2=\"\([^\"]*\)\".*/\1/p" "$WORK/saves/$1/PlayerDataSAV.xml" | head -n1
}

# The distance between two points given as "x y x y".
distance() {
  awk -v ax="$1" -v ay="$2" -v bx="$3" -v by="$4" 'BEGIN { printf "%f", sqrt((ax-bx)^2 + (ay-by)^2) }'
}

# Replaces the player's start position in the working directory's start file.
set_start_position() {
  sed -i "s|<position [^>]*/>|<position x=\"$1\" y=\"$2\"/>|" "$WORK/PlayerData.xml"
}

# Landing on Meridian, the shipped universe's guild capital.

# An attribute of the planet Meridian in a universe file, wherever it stands in the tag.
meridian_attr() {
  tr '\n' ' ' < "$1" | grep -o '<planet [^>]*>' | grep ' name="Meridian"' | head -n1 |
    sed -n "s/.* $2=\"\([^\"]*\)\".*/\1/p"
}

# Starts the ship on Meridian's orbit a little ahead of the planet, whose pull
# then draws it down.
start_ahead_of_meridian() {
  local sx sy r loc speed px py
  meridian_star_attr() { grep -B40 '<planet name="Meridian"' "$WORK/test.xml" | sed -n "s/.*<star [^>]* $1=\"\([^\"]*\)\".*/\1/p" | tail -n1; }
  read -r sx sy r loc speed <<<"$(meridian_star_attr xcoord) $(meridian_star_attr ycoord) $(meridian_attr "$WORK/test.xml" orbitRadius) $(meridian_attr "$WORK/test.xml" initLoc) $(meridian_attr "$WORK/test.xml" orbitSpeed)"
  read -r px py <<<"$(awk -v sx="$sx" -v sy="$sy" -v r="$r" -v a="$loc" -v s="$speed" 'BEGIN {
    a = (a + (s > 0 ? 3 : -3)) * 3.14 / 180; printf "%.0f %.0f", sx + r * cos(a), sy + r * sin(a) }')"
  set_start_position "$px" "$py"
}

# Saves into the slot until the saved ship is on the ground.
save_until_landed() {
  local slot="$1"
  for _ in $(seq 40); do
    save_slot "$slot"
    [ "$(player_attr "$slot" landed)" = "1" ] && break
    sleep 0.25
  done
  [ "$(player_attr "$slot" landed)" = "1" ] || fail "the ship never landed"
}

# On the landed ship computer: the drill slider two steps up with its right
# arrow (just inside the slider's right end), then Apply.
raise_drill_and_apply() {
  local rx ry ax ay
  read -r rx ry <<<"$(lua5.1 "$(dirname "${BASH_SOURCE[0]}")/uiLayout.lua" "$WORK/ui.lua" landed |
    awk '$1 == "drillSlider" { print $4 - 1, ($3 + $5) / 2 }')"
  click_at "$rx" "$ry"
  click_at "$rx" "$ry"
  read -r ax ay <<<"$(element_centre landed apply)"
  click_at "$ax" "$ay"
}

# From the ground: reverse thrust charges the take-off boost, then full
# thrust, saving into the slot, until the saved ship is off the ground. A
# landed ship leaves at the speed of the ground under it, and the engine alone
# cannot lift it clear of a heavy planet such as Meridian, so the boost is
# charged first; a ship that still falls back charges and tries again.
thrust_until_flying() {
  local slot="$1"
  for _ in 1 2 3; do
    hold_key s 1.5
    xdotool keydown w
    for _ in $(seq 10); do
      sleep 0.3
      save_slot "$slot"
      [ "$(player_attr "$slot" landed)" = "0" ] && break
    done
    xdotool keyup w
    [ "$(player_attr "$slot" landed)" = "0" ] && return
  done
  fail "the ship did not take off"
}
