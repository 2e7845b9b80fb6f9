#!/usr/bin/env bash
# Configures and builds TARVO IMS into ./build (or $TARVO_BUILD_DIR). Extra arguments go to cmake.
# TARVO_WERROR=1 makes every compiler warning an error (CI does so).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD_DIR:-$root/build}
generator=()
strict=()
if [ "${TARVO_WERROR:-0}" = 1 ]; then strict=(-DTARVO_WERROR=ON); fi
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${strict[@]}" "$@"
elif [ $# -gt 0 ] || [ ${#strict[@]} -gt 0 ]; then
  cmake -S "$root" -B "$build" "${strict[@]}" "$@"
fi
cmake --build "$build" -j "$(nproc)"
