#!/usr/bin/env bash
# Builds the game and plays it by script for ten minutes of game time (or the
# number of minutes given) under Xvfb, with ships fighting, walls laid, saves
# and loads every minute; prints frames and memory and fails on growth.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
"$root/scripts/build.sh" "$root/build"
work="$(mktemp -d /tmp/quonzel-longrun-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp -r "$root/build/run/." "$work/"
cd "$work"
export ALSOFT_DRIVERS=null
"$root/build/tests/longRun" "${1:-10}" > "$root/build/longrun.log"
