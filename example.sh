#!/usr/bin/env bash
# Installs what is missing, builds, and runs the example program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
exec bash "$root/examples/run.sh" "$root/build"
