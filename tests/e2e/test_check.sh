#!/usr/bin/env bash
# quonzel --check: the shipped run directory checks clean; a broken copy gives
# each problem as FILE:LINE: error|warning: message, sorted, the summary last
# and status 1; a directory that cannot be read gives status 2. No display is
# needed and no window opens.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" check
unset DISPLAY

run_check() {
  local status=0
  (cd "$WORK" && timeout 120 env "${GAME_ENV[@]}" "$GAME" --check "$@" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt") || status=$?
  echo "$status"
}

status=$(run_check)
[ "$status" -eq 0 ] || fail "clean data: exit status $status, expected 0"
grep -Eq '^0 errors, 0 warnings in [0-9]+ files$' "$OUT/stdout.txt" || fail "clean data: no clean summary"
[ "$(wc -l <"$OUT/stdout.txt")" -eq 1 ] || fail "clean data: more than the summary printed"

# A broken copy, checked from its parent directory so the paths carry its name.
mkdir "$WORK/mod"
cp -r "$RUNDIR"/. "$WORK/mod"/
printf '<universe>\n  <world name="one">\n    <star nmae="Sun" radius="100"/>\n    <wormhole targetWorld="2"/>\n  </world>\n</universe>\n' \
  > "$WORK/mod/test.xml"
printf '<relations>\n  <faction name="A">\n    <relation name="Nobody" attitude="hostile"/>\n  </faction>\n</relations>\n' \
  > "$WORK/mod/relations.xml"
printf 'function addUI()\nend\n' > "$WORK/mod/ui.lua"
rm "$WORK/mod/radar.png"

status=$(run_check mod)
[ "$status" -eq 1 ] || fail "broken data: exit status $status, expected 1"
expect_line() {
  grep -qxF -- "$1" "$OUT/stdout.txt" || fail "no line: $1"
}
expect_line "mod/radar.png:0: error: picture cannot be read: Unable to open file"
expect_line "mod/relations.xml:3: error: relation to \"Nobody\", which is no faction: ignored"
expect_line "mod/test.xml:3: warning: unknown attribute nmae of <star>; did you mean name?"
expect_line "mod/test.xml:4: error: wormhole in world 0 leads to world 2, which does not exist"
expect_line "mod/ui.lua:0: error: defines no function updateUI, which the game calls"
# Every line but the last is a diagnostic, sorted by file and line; the last is the summary.
head -n -1 "$OUT/stdout.txt" | grep -Ev '^[^:]+:[0-9]+: (error|warning): ' && fail "a line in another form"
head -n -1 "$OUT/stdout.txt" | sort -t: -k1,1 -k2,2n -s -c || fail "not sorted by file and line"
tail -n1 "$OUT/stdout.txt" | grep -Eq '^[1-9][0-9]* errors, [0-9]+ warnings in [0-9]+ files$' || fail "no summary"

status=$(run_check "$WORK/does-not-exist")
[ "$status" -eq 2 ] || fail "missing directory: exit status $status, expected 2"
grep -q "cannot read the directory" "$OUT/stderr.txt" || fail "missing directory: no message"
echo "check: passed"
