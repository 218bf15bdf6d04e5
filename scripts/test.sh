#!/usr/bin/env bash
# Installs what is missing, builds (Release, warnings as errors), starts a throwaway
# PostgreSQL cluster and runs every suite with CTest. Then every suite again in a build with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (any report fails it), and
# the libFuzzer targets for a bounded time each from their seed corpora.
# NORVA_SKIP_SANITIZE=1 skips the sanitized run, NORVA_SKIP_FUZZ=1 the fuzzers;
# NORVA_FUZZ_SECONDS sets the time per fuzz target (default 20).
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
  # -O1: the sanitizers' usual level, and a much shorter build than -O2.
  ./scripts/build.sh "$root/build-asan" -DNORVA_SANITIZE=ON -DNORVA_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
  # Leaks of the system's Qt plugins and font libraries are suppressed by name in
  # tests/lsan.supp; nothing of ours is.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)" || status=$?
fi

if [ "${NORVA_SKIP_FUZZ:-0}" != 1 ] && [ $status -eq 0 ]; then
  ./scripts/fuzz.sh "$root/build-fuzz" "${NORVA_FUZZ_SECONDS:-20}" || status=$?
fi
exit $status
