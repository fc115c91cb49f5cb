#!/usr/bin/env bash
# The game as a player on Debian gets it: the package is built (lintian finds
# no error in it) and unpacked into a scratch root; the installed command,
# started with a scratch home, plays in the player's own directory, saves a
# slot there and quits. Nothing is written into the installed tree.
# The sanitised build is installed by its install rules instead of packaged:
# the package is the plain build's, and building it once is enough.
source "$(dirname "$0")/lib.sh" "$1" "$2" "$3" package

BUILD="$(dirname "$GAME")"
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
ROOT="$WORK/scratch root"
export HOME="$WORK/scratch home"
unset XDG_DATA_HOME
PLAYER="$HOME/.local/share/quonzel"
mkdir -p "$ROOT" "$HOME"

if [ -n "${GAME_PRELOAD:-}" ]; then
  cmake --install "$BUILD" --prefix "$ROOT/usr" >"$OUT/install.txt" 2>&1 || fail "the install rules failed"
else
  "$SOURCE/scripts/package.sh" "$BUILD" >"$OUT/package.txt" 2>&1 ||
    { tail -n 20 "$OUT/package.txt"; fail "the package did not build or lintian found an error"; }
  deb="$(tail -n 1 "$OUT/package.txt")"
  dpkg-deb -f "$deb" Depends | grep -q "fonts-dejavu-core" || fail "the package does not depend on the font's package"
  dpkg-deb -f "$deb" Depends | grep -q "libsdl" || fail "the package's dependencies were not taken from the program"
  dpkg-deb -x "$deb" "$ROOT"
fi
for file in usr/games/quonzel usr/share/games/quonzel/ui.lua usr/share/games/quonzel/sounds/engine.wav \
    usr/share/applications/quonzel.desktop usr/share/man/man6/quonzel.6.gz usr/share/doc/quonzel/copyright \
    usr/share/icons/hicolor/48x48/apps/quonzel.png; do
  [ -e "$ROOT/$file" ] || fail "the install has no $file"
done
[ -L "$ROOT/usr/share/games/quonzel/subatomic.tsoonami.ttf" ] || fail "the font is not a link to the system's font"

# Everything under the scratch root as it was installed.
listing() { (cd "$ROOT" && find . -printf '%p %y %s %m %T@\n' | sort); }
listing >"$OUT/root-before.txt"

# Started from a directory of its own: the game must not work in it.
GAME="$ROOT/usr/games/quonzel"
rm -rf "${WORK:?}/saves"
start_display
export ALSOFT_DRIVERS=null
start_game
wait_for_line "Working in $PLAYER"
xdotool keydown shift+F1; sleep 0.2; xdotool keyup shift+F1
for _ in $(seq 150); do
  [ -s "$PLAYER/saves/1/PlayerDataSAV.xml" ] && break
  sleep 0.1
done
tap_key q
expect_exit 0

for file in universeSAV.xml PlayerDataSAV.xml; do
  [ -s "$PLAYER/saves/1/$file" ] || fail "the save $file is not in the player's directory"
done
cmp -s "$ROOT/usr/share/games/quonzel/ui.lua" "$PLAYER/ui.lua" || fail "the player's directory has no copy of the data"
listing >"$OUT/root-after.txt"
diff "$OUT/root-before.txt" "$OUT/root-after.txt" >"$OUT/root-changes.txt" ||
  fail "the game wrote into the installed tree: $(head -n 5 "$OUT/root-changes.txt")"
[ ! -e "$WORK/saves" ] || fail "the game saved into the directory it was started in"
echo "package: passed"
