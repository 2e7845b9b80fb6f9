#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# into ./build-fuzz (or $TARVO_FUZZ_BUILD_DIR) and runs each for TARVO_FUZZ_SECONDS seconds
# (default 60) from the committed seeds in fuzz/corpus. Exits non-zero on any finding; the
# input that caused it is kept in <build>/findings/<target>/.
# Arguments name the targets to run (default: all of xlsx_reader xlsx_parts import).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${TARVO_FUZZ_SECONDS:-60}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(xlsx_reader xlsx_parts import); fi

"$root/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVO_FUZZ=ON -DTARVO_BUILD_TESTS=OFF -DTARVO_WERROR="$([ "${TARVO_WERROR:-0}" = 1 ] && echo ON || echo OFF)"
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Leaks are left to the sanitizer test run; here: crashes, memory errors, undefined behaviour,
# hangs (-timeout) and runaway memory (-rss_limit_mb).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for name in "${targets[@]}"; do
  work=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$root/fuzz/corpus/$name" \
      > "$build/fuzz_$name.log" 2>&1; then
    echo "fuzz: $name found a problem; see $build/fuzz_$name.log and $findings/" >&2
    tail -n 60 "$build/fuzz_$name.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz_$name.log" || true
  fi
done
exit $status
