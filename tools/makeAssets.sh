#!/usr/bin/env bash
# Rebuilds the game's pictures and engine sound into data/ with the project's
# own generator. The output is deterministic: running it twice gives the same
# files, so a clean run leaves git with nothing to commit.
# Usage: tools/makeAssets.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build="${1:-$root/build-assets}"
cmake -S "$root" -B "$build" -DQUONZEL_BENCH=OFF >/dev/null
cmake --build "$build" --target makeAssets -j "$(nproc)"
"$build/tools/makeAssets" "$root/data"
