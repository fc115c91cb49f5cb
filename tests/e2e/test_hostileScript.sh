#!/usr/bin/env bash
# A ship-computer script that never returns, allocates without end and leaves
# finalizers that raise: each of its calls fails with one line, and the game
# plays on and quits with status 0.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" hostileScript

cat > "$WORK/ui.lua" <<'LUA'
events = 0
function addUI(...)
  if select('#', ...) == 0 then
    while true do end -- the start-up call never returns
  end
  events = events + 1
  if events == 1 then
    local hoard = {}
    while true do hoard[#hoard + 1] = string.rep(tostring(#hoard), 1000) end
  elseif events == 2 then
    pcall(debug.sethook) -- taking the hook away would take the budget with it
    local t = {}
    while true do t[1] = pcall(function() while true do end end) end
  end
  -- Finalizers that come back for ever and, once the storm rages, raise at
  -- every collection, which now runs whenever anything is made: the game's
  -- building of the display from the answer meets them.
  local function arm()
    local p = newproxy(true)
    getmetatable(p).__gc = function() arm() if storm then error('finalizer raised') end end
  end
  collectgarbage('collect')
  collectgarbage('setpause', 0)
  collectgarbage('setstepmul', 1000000)
  arm() arm()
  collectgarbage('step') -- a whole cycle: from now on, one at every allocation
  local answer = {}
  for i = 1, 20 do answer[i] = {type = 'box', name = 'b' .. i, x1 = 1, y1 = 1, x2 = 2, y2 = 2} end
  answer[21] = 'stormy'
  storm = true
  return unpack(answer)
end
function updateUI() end
LUA

start_display
export ALSOFT_DRIVERS=null
start_game
grep -qx "Error, addUI ran past its instruction budget" "$OUT/stdout.txt" ||
  fail "the start-up call was not stopped with its line"

tap_key e
wait_for_line "Lua event error, not enough memory" 60
tap_key e
for _ in $(seq 600); do
  [ "$(grep -cx "Error, addUI ran past its instruction budget" "$OUT/stdout.txt")" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -cx "Error, addUI ran past its instruction budget" "$OUT/stdout.txt")" -ge 2 ] ||
  fail "the runaway event call was not stopped with its line"
tap_key e
wait_for_pattern "^Lua event error, .*finalizer raised" 60

# Still playing: the next key press is handled too, and meets the storm again.
tap_key e
for _ in $(seq 200); do
  [ "$(grep -c "^Event type 1 calling$" "$OUT/stdout.txt")" -ge 4 ] && break
  sleep 0.1
done
[ "$(grep -c "^Event type 1 calling$" "$OUT/stdout.txt")" -ge 4 ] || fail "the fourth e was not handled"

tap_key q
expect_exit 0
if grep -q "PANIC" "$OUT/stdout.txt" "$OUT/stderr.txt"; then fail "Lua panicked"; fi
echo "hostileScript: passed"
