#!/usr/bin/env bash
# Builds a release (CMAKE_BUILD_TYPE=Release: -O2 -g) into build-release/ and
# installs it into the prefix given: the libraries stripped, their debug
# information in <prefix>/lib/debug/.build-id/, then prints the sizes.
#   scripts/release.sh <prefix> [further CMake options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:?usage: scripts/release.sh <prefix> [-DOPTION=...]}
shift
build=$root/build-release
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DMODEL_SPLIT_DEBUG=ON "$@"
cmake --install "$build" --prefix "$prefix"
prefix=$(cd "$prefix" && pwd)
echo
echo "Release $(sed -n 's/^Version: //p' "$prefix"/lib*/pkgconfig/orvo-model.pc) in $prefix:"
cd "$prefix"
for library in lib*/lib*.so*; do
  [ -L "$library" ] && continue
  id=$(readelf -n "$library" | sed -n 's/.*Build ID: //p')
  debug=$(dirname "$library")/debug/.build-id/${id:0:2}/${id:2}.debug
  printf '  %-28s %9s bytes stripped, debug file %9s bytes (%s)\n' "$(basename "$library")" \
    "$(stat -c %s "$library")" "$(stat -c %s "$debug" 2>/dev/null || echo -)" "$debug"
done
for jar in share/java/*-*.jar; do
  [ -L "$jar" ] && continue
  printf '  %-28s %9s bytes\n' "$(basename "$jar")" "$(stat -c %s "$jar")"
done
