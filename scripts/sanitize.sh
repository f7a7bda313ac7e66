#!/usr/bin/env bash
# Builds the game, its tests and the tools the tests run a second time, with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, in a folder
# of its own (build-sanitize/, no benchmarks), and runs every test there. Any
# sanitizer report fails the test that made it, and so this script.
#
# Leaks inside third-party libraries (the GL driver, the X and D-Bus client
# libraries) are suppressed in scripts/sanitize.supp; a leak of the game's own
# code is never suppressed: free what you allocate.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$here/build-sanitize}
jobs=$(nproc 2>/dev/null || echo 2)

# -O1 keeps the build short and the reports readable.
cmake -S "$here" -B "$build" -DQ_SANITIZE=ON -DQ_REQUIRE_WINDOW_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$build" -j"$jobs"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/scripts/sanitize.supp:print_suppressions=0

log=$build/sanitize-tests.log
if ctest --test-dir "$build" --output-on-failure -j"$jobs" >"$log" 2>&1; then
  tail -n 3 "$log"
  exit 0
fi

# Say plainly which tests failed and what the sanitizers reported, without
# the thousands of lines around it (the whole output is in the log).
echo
echo "SANITIZER STAGE FAILED: these tests fail when built with ASan, LSan and UBSan"
sed -n '/The following tests FAILED/,$p' "$log"
echo
echo "Reports (first lines of each; the whole output is in $log):"
grep -E -A12 "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log" | head -n 200 || true
echo
echo "To reproduce one: scripts/sanitize.sh builds $build; then run the test program there,"
echo "e.g. (cd $build && ctest -R <test name> --output-on-failure) with the same ASAN_OPTIONS,"
echo "UBSAN_OPTIONS and LSAN_OPTIONS as this script. A leak of the game's own code must be fixed,"
echo "not suppressed; only third-party libraries belong in scripts/sanitize.supp."
exit 1
