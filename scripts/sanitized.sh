#!/usr/bin/env bash
# Builds and runs the C++ tests under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer.  The Java tests
# are left out: a sanitized library cannot be loaded into a plain JVM.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jobs.sh"
jobs=$model_jobs
bash "$root/scripts/build.sh" "$root/build-asan" -DMODEL_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j"$jobs" -LE java
bash "$root/scripts/build.sh" "$root/build-tsan" -DMODEL_TSAN=ON
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir "$root/build-tsan" --output-on-failure --no-tests=error -j"$jobs" -L concurrency
