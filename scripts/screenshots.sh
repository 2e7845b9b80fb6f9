#!/usr/bin/env bash
# Pictures of the main views for the README, drawn offscreen at 1366x768 from the sample data
# (tarvo-ims-cli demo), into docs/screenshots/. Run again after changing a view.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TARVO_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  "$root/scripts/build.sh"
fi
cmake --build "$build" --target tarvo-ims-cli tarvo-screenshots

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tarvo-ims-cli" --db "$work/demo.db" demo
out="$root/docs/screenshots"
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/tarvo-screenshots" --db "$work/demo.db" --out "$out" --size 1366x768 \
  --views stock,documents,inventory,reports,master_data --small
echo "screenshots: $(ls "$out")"
