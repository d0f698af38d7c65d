#!/usr/bin/env bash
# Configures and builds into the folder given (default: build), with any
# further CMake options.  Usage: scripts/build.sh [build dir] [-DOPTION=...]
# Jobs: MODEL_JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else one per processor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jobs.sh"
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$model_jobs"
