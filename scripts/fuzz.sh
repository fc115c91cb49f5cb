#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each of them for a
# bounded time, starting from the committed seeds in fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]     (default 60 seconds, every target)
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
all_targets=(fuzz_xmlAttributes fuzz_dataFiles fuzz_savedGame fuzz_luaTables fuzz_nestingGuard)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

# The loaders make textures and shaders, so the targets need an X display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$seconds" "$@"
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQUONZEL_FUZZ=ON -DQUONZEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  dict=()
  if [ -f "$root/fuzz/$target.dict" ]; then dict=(-dict="$root/fuzz/$target.dict"); fi
  log="$build/fuzz-findings/$target.log"
  # The parser recurses once per level and the game refuses files nested
  # deeper than 1000 levels; on a small stack an input that slips past that
  # guard overflows at a few thousand levels, within the fuzzer's input size.
  stack=""
  if [ "$target" = fuzz_xmlAttributes ]; then stack=512; fi
  echo "== $target: $seconds s"
  if (if [ -n "$stack" ]; then ulimit -s "$stack"; fi; exec "$build/fuzz/$target" "$corpus" "$root/fuzz/corpus/$target" "${dict[@]}" \
       -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=16384 \
       -artifact_prefix="$findings/" -print_final_stats=1) >"$log" 2>&1; then
    grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units' "$log" | tail -2 || true
  else
    status=1
    echo "   FOUND a problem; input and report:"
    ls -1 "$findings" | sed 's/^/     /'
    grep -E '^==[0-9]+==ERROR|SUMMARY|runtime error' "$log" | head -5 | sed 's/^/     /'
    echo "   full log: $log"
  fi
done
exit $status
