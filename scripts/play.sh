#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its run-time directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build/run"
exec "$root/build/quonzel" "$@"
