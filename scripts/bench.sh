#!/bin/sh
# Builds the benchmarks, generates a database of the given size (small or large) once, and
# runs every scenario. Usage: ./scripts/bench.sh [small|large]
set -e
size=${1:-small}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BUILD_BENCH=ON >/dev/null
ninja -C "$build" -j2 tarvo-bench-generate tarvo-bench
db="$build/bench-$size.db"
if [ ! -f "$db" ]; then
    "$build/bench/tarvo-bench-generate" --size "$size" --out "$db"
fi
"$build/bench/tarvo-bench" --db "$db" --json "$build/bench-$size.json"
