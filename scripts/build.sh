#!/usr/bin/env bash
# Configures and builds into the folder given (default: build), with any
# further CMake options.  Usage: scripts/build.sh [build dir] [-DOPTION=...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
