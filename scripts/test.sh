#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite files; then the core tests
# again with their databases on a throwaway PostgreSQL server (scripts/test-server.sh, as root).
# Exits non-zero on any failure. TARVO_SERVER_TESTS=0 leaves the server run out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"

if [ "${TARVO_SERVER_TESTS:-1}" = 0 ]; then
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "the tests on a server need root (a throwaway cluster is started as user postgres): left out" >&2
  exit 0
fi
cluster=${TMPDIR:-/tmp}/tarvo-test-server-$$
trap '"$root/scripts/test-server.sh" stop "$cluster"; rm -rf "$cluster"' EXIT
eval "$("$root/scripts/test-server.sh" start "$cluster")"
export PGHOST PGPORT PGUSER PGDATABASE
echo "=== the core tests on a PostgreSQL server ($PGHOST)"
QT_QPA_PLATFORM=offscreen TARVO_TEST_SERVER="postgresql:///$PGDATABASE" \
  ctest --output-on-failure -j "$(nproc)" -R '^(core_|ui_test_server_)'
