#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: scripts/run-fuzzers.sh [seconds-per-target]
# Without an argument the targets share a budget of QM_FUZZ_TOTAL seconds (420),
# each getting between 10 and 60 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
ls fuzz/*_fuzz.cpp >/dev/null 2>&1 || { echo "no fuzz targets"; exit 0; }
count=$(ls fuzz/*_fuzz.cpp | wc -l)
if [ $# -ge 1 ]; then
  secs=$1
else
  secs=$(( ${QM_FUZZ_TOTAL:-420} / count ))
  [ "$secs" -gt 60 ] && secs=60
  [ "$secs" -lt 10 ] && secs=10
fi
BUILD=build-fuzz
CC=clang CXX=clang++ cmake -S . -B $BUILD -G Ninja -DQM_FUZZ=ON -DQM_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=$(for f in fuzz/*_fuzz.cpp; do basename "$f" .cpp; done)
cmake --build $BUILD -j "$(nproc)" --target $targets
fail=0
for t in $targets; do
  corpus=fuzz/corpus/$t
  work=$BUILD/corpus-$t
  rm -rf "$work"; mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzzing $t for ${secs}s"
  if ! (cd $BUILD && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        ./fuzz/$t -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 "corpus-$t" \
        > "fuzz-$t.log" 2>&1); then
    echo "FUZZ FAILURE in $t:"; tail -n 60 "$BUILD/fuzz-$t.log"; fail=1
  fi
done
exit $fail
