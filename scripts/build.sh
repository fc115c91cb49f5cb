#!/usr/bin/env bash
# Configures and builds the game into a build directory (default: build).
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
# QUONZEL_JOBS=N builds N files at a time (default: one a core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "${QUONZEL_JOBS:-$(nproc)}"
