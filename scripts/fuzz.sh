#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each of them for a
# bounded time, starting from the committed seeds in fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]     (default 60 seconds, every target)
#
# QUONZEL_FUZZ_JOBS=N runs N targets at a time (default 1, one after the
# other); each fuzzer keeps to one core (the software renderer draws in the
# fuzzer's own thread).
#
# What a target learns is kept in build-fuzz/fuzz-corpus/<target>, so a later
# run goes on from there. A crash, hang or leak leaves its input in
# build-fuzz/fuzz-findings/<target>/ and makes the script exit with status 1;
# replay one with: build-fuzz/fuzz/<target> <file> (QUONZEL_FUZZ_VERBOSE=1
# shows the game's own lines). Not part of the test command or of CI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
seconds="${1:-60}"
shift || true
build="$root/build-fuzz"
all_targets=(fuzz_xmlAttributes fuzz_dataFiles fuzz_savedGame fuzz_luaTables fuzz_nestingGuard fuzz_pictures
             fuzz_frames fuzz_recording)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

# The loaders make textures and shaders, so the targets need an X display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$seconds" "$@"
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQUONZEL_FUZZ=ON -DQUONZEL_BENCH=OFF >/dev/null
jobs_build=$(nproc); if [ "$jobs_build" -gt 8 ]; then jobs_build=8; fi
cmake --build "$build" -j "$jobs_build" --target "${targets[@]}" >/dev/null

export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Shorter allocation stacks and a smaller quarantine of freed memory: the
# loader targets allocate on every element, and the sanitizer's bookkeeping of
# each allocation would otherwise cost as much as the input itself. A use
# after free is still caught within the last 32 MB freed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=10:quarantine_size_mb=32}"

# One target's run; its summary goes to stdout, status 1 when it found something.
run_target() {
  local target="$1"
  local corpus="$build/fuzz-corpus/$target"
  local findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  local dict=()
  if [ -f "$root/fuzz/$target.dict" ]; then dict=(-dict="$root/fuzz/$target.dict"); fi
  local log="$build/fuzz-findings/$target.log"
  # The parser recurses once per level and the game refuses files nested
  # deeper than 1000 levels; on a small stack an input that slips past that
  # guard overflows at a few thousand levels, within the fuzzer's input size.
  local stack=""
  if [ "$target" = fuzz_xmlAttributes ]; then stack=512; fi
  # The loader targets keep one game for the whole run, whose caches (the
  # graphics driver's among them) grow now and then; the check for a leak after
  # every such input would cost more than the input, so leaks are looked for
  # when the run ends.
  local leaks=()
  case "$target" in fuzz_dataFiles|fuzz_savedGame|fuzz_frames) leaks=(-detect_leaks=0) ;; esac
  local summary
  if (if [ -n "$stack" ]; then ulimit -s "$stack"; fi; exec "$build/fuzz/$target" "$corpus" "$root/fuzz/corpus/$target" "${dict[@]}" \
       -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=16384 "${leaks[@]}" \
       -artifact_prefix="$findings/" -print_final_stats=1) >"$log" 2>&1; then
    summary="$(grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec' "$log" | tail -3 || true)"
    printf '== %s: %s s\n%s\n' "$target" "$seconds" "$summary"
    return 0
  fi
  printf '== %s: %s s\n   FOUND a problem; input and report:\n' "$target" "$seconds"
  ls -1 "$findings" | sed 's/^/     /'
  grep -E '^==[0-9]+==ERROR|SUMMARY|runtime error' "$log" | head -5 | sed 's/^/     /' || true
  echo "   full log: $log"
  return 1
}

status=0
jobs_at_once="${QUONZEL_FUZZ_JOBS:-1}"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs_at_once" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
