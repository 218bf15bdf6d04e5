#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs each for a bounded time from its seed
# corpus (fuzz/corpus/<target>; the seeds are only read, new inputs go to a scratch folder).
# Usage: scripts/fuzz.sh [build-dir] [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-fuzz}
seconds=${2:-${NORVA_FUZZ_SECONDS:-20}}

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz: clang++-14 not installed" >&2
  exit 1
fi
# Line tables only: crash stacks name file and line at a fraction of full debug info's cost.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG -gline-tables-only" \
  -DNORVA_WERROR=ON -DNORVA_FUZZ=ON -DNORVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target norva_fuzzers -j"$(nproc)"

scratch=$(mktemp -d /tmp/norva-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for corpus in "$root"/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$scratch/$target"
  echo "fuzz: $target for ${seconds}s"
  # A crash or a failed property leaves its input in the scratch folder's crash file;
  # the log names it.
  if ! "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/$target-" \
      "$scratch/$target" "$corpus" >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    for a in "$scratch/$target"-*; do
      [ -e "$a" ] && { echo "fuzz: $target input ($a):"; od -c "$a" | head -n 20; }
    done
    status=1
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$scratch/$target.log" || true
  fi
done
exit $status
