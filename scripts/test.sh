#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: the unit and
# end-to-end tests, then all of them again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero when any test fails or cannot run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

# QUONZEL_JOBS=N keeps the build and the tests to N at a time on a shared machine.
jobs="${QUONZEL_JOBS:-$(nproc)}"

# The tests need an X display for their OpenGL context; start one when there is none.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

status=0

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs") || status=1

"$root/scripts/build.sh" "$root/build-sanitize" -DQUONZEL_SANITIZE=ON -DQUONZEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
# No driver threads are left running at exit (the software renderer draws on
# the calling thread, the shader disk cache is off): a thread busy while the
# leak checker stops the world can crash the checker.
sanitized() {
  (cd "$root/build-sanitize" && \
    LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure "$@")
}
# The leak checker itself now and then crashes as it stops the world at exit
# ("Tracer caught signal 11"), after every case of the program has passed. A
# run whose only failures are that crash runs the failed programs again, leak
# check and all, up to three times, for as long as that crash is all that
# fails; any other failure stands.
only_checker_crashed() {
  local log="$root/build-sanitize/Testing/Temporary/LastTest.log"
  local failed="$root/build-sanitize/Testing/Temporary/LastTestsFailed.log"
  local crashes
  crashes="$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)"
  [ -s "$failed" ] && [ "$crashes" -ge "$(wc -l <"$failed")" ]
}
if ! sanitized -j "$jobs"; then
  passed=0
  for attempt in 1 2 3; do
    only_checker_crashed || break
    echo "Only the leak checker crashed; running those programs again ($attempt of 3):"
    if sanitized --rerun-failed; then
      passed=1
      break
    fi
  done
  [ "$passed" = 1 ] || status=1
fi

exit $status
