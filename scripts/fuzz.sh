#!/usr/bin/env bash
# Builds the libFuzzer target of the XMI reader with clang and runs it for a
# bounded time (default 60 s) over the kept cases.  A crash leaves its input
# as build-fuzz/crash-*; keep it under repository/xmi/tests/cases/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
. "$root/scripts/jobs.sh"
bash "$root/scripts/setup.sh" clang libclang-rt-14-dev
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DMODEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$model_jobs" --target xmi_fuzz
mkdir -p "$build/corpus"
cp "$root"/repository/xmi/tests/cases/* "$build/corpus/"
"$build/bin/xmi_fuzz" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 \
  -dict="$root/repository/xmi/fuzz/xmi.dict" -artifact_prefix="$build/crash-" "$build/corpus"
