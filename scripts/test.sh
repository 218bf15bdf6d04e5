#!/usr/bin/env bash
# Installs what is missing, builds (Release, warnings as errors), starts a throwaway
# PostgreSQL cluster and runs every suite with CTest. Set NORVA_SKIP_SANITIZE=1 to skip
# the second, sanitized run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/deps.sh
./scripts/build.sh "$root/build"

export QT_QPA_PLATFORM=offscreen
status=0
if [ -x scripts/pg-cluster.sh ]; then
  # The cluster is removed on every exit path, also when a suite fails.
  pgdir=$(mktemp -d /tmp/norva-pg.XXXXXX)
  trap 'scripts/pg-cluster.sh stop "$pgdir" || true' EXIT
  eval "$(scripts/pg-cluster.sh start "$pgdir")"
fi

ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" || status=$?

if [ "${NORVA_SKIP_SANITIZE:-0}" != 1 ] && [ $status -eq 0 ]; then
  ./scripts/build.sh "$root/build-asan" -DNORVA_SANITIZE=ON -DNORVA_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)" || status=$?
fi
exit $status
