#!/usr/bin/env bash
# A data file that is missing or not well-formed ends the game cleanly with the
# library's message on one line and status 1.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" badDataFile

start_display
export ALSOFT_DRIVERS=null

run_expecting_failure() {
  local status=0
  (cd "$WORK" && timeout 60 env "${GAME_ENV[@]}" "$GAME" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt") || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1 ($1)"
  grep -q -- "$2" "$OUT/stdout.txt" || fail "no message '$2' ($1)"
}

mv "$WORK/relations.xml" "$WORK/relations.xml.away"
run_expecting_failure "missing relations.xml" "cannot open file relations.xml"
mv "$WORK/relations.xml.away" "$WORK/relations.xml"

printf '<ships><ship name="broken"></ships>' > "$WORK/shipData.xml"
run_expecting_failure "malformed shipData.xml" "expected"
# Closing tags inside a DOCTYPE's internal subset, which the parser skips,
# must not hide the nesting after it.
cp "$WORK/test.xml" "$WORK/test.xml.away"
{ printf '<!DOCTYPE universe ['; printf '</>%.0s' $(seq 100000); printf ']>'; printf '<n>%.0s' $(seq 100000); } > "$WORK/test.xml"
run_expecting_failure "nesting hidden by a DOCTYPE" "^elements nested too deeply in test.xml$"
mv "$WORK/test.xml.away" "$WORK/test.xml"
echo "badDataFile: passed"
