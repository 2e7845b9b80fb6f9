#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (or $TARVO_ASAN_BUILD_DIR) and runs every test there: memory errors, undefined
# behaviour and leaks fail the test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/setup.sh"
TARVO_BUILD_DIR=$build "$root/scripts/build.sh" -DTARVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cd "$build"
# Leaks are reported too. Qt's libraries are built without frame pointers, so allocation stacks
# are taken with the slow unwinder: the suppressions in lsan.supp can then name the Qt function
# a leak comes from instead of whatever Qt frame the fast unwinder stops at.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# TARVO_SANITIZER_TESTS narrows the run to the tests whose names match a ctest regex.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" ${TARVO_SANITIZER_TESTS:+-R "$TARVO_SANITIZER_TESTS"}
