#!/bin/sh
# Builds the benchmarks, generates a database of the given size (small or large) once, with a
# copy whose consumed history is doubled, and runs every scenario.
# Usage: ./scripts/bench.sh [small|large] [runs]
set -e
size=${1:-small}
runs=${2:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BUILD_BENCH=ON >/dev/null
ninja -C "$build" -j2 tarvo-bench-generate tarvo-bench
db="$build/bench-$size.db"
doubled="$build/bench-$size-doubled.db"
if [ ! -f "$db" ]; then
    "$build/bench/tarvo-bench-generate" --size "$size" --out "$db"
fi
if [ ! -f "$doubled" ]; then
    "$build/bench/tarvo-bench-generate" --size "$size" --out "$doubled" --double-history
fi
echo "load: $(uptime)"
QT_QPA_PLATFORM=offscreen "$build/bench/tarvo-bench" --db "$db" --doubled-db "$doubled" \
    --json "$build/bench-$size.json" --runs "$runs"
