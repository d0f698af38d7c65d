#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (C++ and Java), with
# MODEL_JOBS jobs (default: one per processor; see scripts/jobs.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
. "$root/scripts/jobs.sh"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$model_jobs"
