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
# run whose only failures are that crash runs the failed programs once more,
# leak check and all; any other failure stands.
if ! sanitized -j "$jobs"; then
  log="$root/build-sanitize/Testing/Temporary/LastTest.log"
  failed="$root/build-sanitize/Testing/Temporary/LastTestsFailed.log"
  crashes="$(grep -c 'LeakSanitizer has encountered a fatal error' "$log" || true)"
  if [ -s "$failed" ] && [ "$crashes" -ge "$(wc -l <"$failed")" ]; then
    echo "Only the leak checker crashed; running those programs again:"
    sanitized --rerun-failed || status=1
  else
    status=1
  fi
fi

exit $status
