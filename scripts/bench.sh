#!/usr/bin/env bash
# Builds the benchmark program and runs it headless in the run-time directory:
# the shipped game's frame against the floor of its own drawing, the frame
# without rasterisation, and the scaling of the world passes. Prints the
# Google Benchmark report, then the summary tables. Arguments go to the
# benchmark program (for example --benchmark_filter=Pass).
# QUONZEL_BUILD_DIR picks the build directory (default: build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

# The game needs an X display for its OpenGL window; start one when there is none.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

build="${QUONZEL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DQUONZEL_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quonzelBench rundir >/dev/null

# Sound goes to OpenAL's null device, as in the tests.
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
cd "$build/run"
echo "Benchmarks on $(nproc) cores, display $DISPLAY"
exec "$build/bench/quonzelBench" "$@"
