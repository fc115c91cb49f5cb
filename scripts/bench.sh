#!/usr/bin/env bash
# Builds the benchmark program and runs it headless in the run-time directory:
# start-up and memory against a bare window, the shipped game's frame against
# the floor of its own drawing, the frame without rasterisation, the scaling
# of the world passes and the big battle; then the frame figures and the
# battle again on two cores (taskset). Prints the Google Benchmark report and
# the summary tables. Arguments go to the benchmark program (for example
# --benchmark_filter=Pass); with any of them the two-core run is left out.
#
#   scripts/bench.sh --summary    also checks that the ship grid gives the list
#                                 walk's results and ends with one line per goal:
#                                 "goal NAME: VALUE (target TARGET) met|missed"
#
# QUONZEL_BUILD_DIR picks the build directory (default: build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

# The game needs an X display for its OpenGL window; start one when there is none.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

summary=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--summary" ]; then
    summary=1
  else
    args+=("$arg")
  fi
done

build="${QUONZEL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DQUONZEL_BENCH=ON >/dev/null
cmake --build "$build" -j 8 --target quonzelBench bareWindow startupProbe rundir test_broadPhase >/dev/null

# Sound goes to OpenAL's null device, as in the tests.
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
cd "$build/run"

echo "Benchmarks on $(nproc) cores, display $DISPLAY, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/quonzelBench" ${args[@]+"${args[@]}"} | tee "$logs/run.txt"

if [ ${#args[@]} -eq 0 ]; then
  echo
  echo "The same on 2 cores (taskset -c 0,1): the frame figures and the battle of 1000 ships;"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  # Its goal lines are indented: the goals are measured on all cores.
  QUONZEL_BENCH_NO_STARTUP=1 taskset -c 0,1 "$build/bench/quonzelBench" \
    --benchmark_filter='^(1_Frame|2_Floor/|3_|5_|7_Battle_frame.*/1000/)' |
    sed 's/^goal /  on 2 cores: goal /' | tee "$logs/two.txt"
fi

[ "$summary" -eq 1 ] || exit 0

# Goal 2: the grid against the list walk on randomized battles, frame by frame.
if "$build/tests/test_broadPhase" >"$logs/broadPhase.txt" 2>&1; then
  echo "goal 2 same hits, locks, gunnery targets and world as the list walk: identical on every frame of every battle (target identical) met" >>"$logs/goals.txt"
else
  echo "goal 2 same hits, locks, gunnery targets and world as the list walk: differ, see tests/test_broadPhase (target identical) missed" >>"$logs/goals.txt"
fi

grep '^goal ' "$logs/run.txt" >>"$logs/goals.txt" || true
has() { grep -q "^goal $1 " "$logs/goals.txt"; }

# Goals 3 and 4 belong to the drawing's own benchmark; when it reported
# nothing, say so (and give start-up and memory from this run's launches).
has 3 || echo "goal 3 drawing in batches: not reported in this run (target shipped frame <= 0.8 x the literal drawing) missed" >>"$logs/goals.txt"
if ! has 4; then
  line="$(grep -m1 'x the bare window; resident' "$logs/run.txt" || true)"
  ratio="$(sed -n 's/.*start-up \([0-9.]*\) x the bare window.*/\1/p' <<<"$line")"
  above="$(sed -n 's/.*resident \([-0-9.]*\) MB above it.*/\1/p' <<<"$line")"
  if [ -n "$ratio" ] && [ -n "$above" ]; then
    verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "missed" }'; }
    echo "goal 4 start-up to the first frame: $ratio x a bare SDL OpenGL window (target <= 1.5 x) $(verdict "$ratio" 1.5)" >>"$logs/goals.txt"
    echo "goal 4 resident memory: $above MB above a bare SDL OpenGL window (target <= 40 MB) $(verdict "$above" 40)" >>"$logs/goals.txt"
  else
    echo "goal 4 start-up and memory: not measured in this run (target <= 1.5 x and <= 40 MB above a bare window) missed" >>"$logs/goals.txt"
  fi
fi

# Goal 5: what the report must hold.
parts=0
missing=""
check() {
  if grep -q "$2" "$3" 2>/dev/null; then parts=$((parts + 1)); else missing="$missing, $1"; fi
}
check "frame percentiles" '^  1 frame .*p50 .*p90 .*p99 .*max .*over 16.7 ms' "$logs/run.txt"
check "2-core run" 'p50 .*over 16.7 ms' "$logs/two.txt"
check "battle at 4 sizes" '^    S = 1000, P = 10000' "$logs/run.txt"
check "passes with GL_RASTERIZER_DISCARD" '^The same passes with GL_RASTERIZER_DISCARD' "$logs/run.txt"
check "start-up and memory" 'x the bare window; resident' "$logs/run.txt"
sizes="$(grep -c '^    S = .*, P = .*: p50' "$logs/run.txt" || true)"
[ "${sizes:-0}" -ge 16 ] || missing="$missing, fewer than 4 battle sizes in a variant"
verdict5=met
[ -z "$missing" ] || verdict5=missed
echo "goal 5 report: $parts of 5 parts present${missing:+ (missing${missing#,})} (target percentiles, 2-core run, 4 sizes, discard passes, start-up and memory) $verdict5" >>"$logs/goals.txt"

lines="$(cut -d' ' -f2 "$logs/goals.txt" | sort -un | tr '\n' ' ')"
verdict6=met
for n in 1 2 3 4 5; do has "$n" || verdict6=missed; done
echo "goal 6 summary: lines for goals ${lines}6 (target one line per goal, 1 to 6) $verdict6" >>"$logs/goals.txt"

echo
echo "Summary, one line per goal (load average now $(cut -d' ' -f1-3 /proc/loadavg)):"
sort -s -k2,2n "$logs/goals.txt"
