#!/bin/sh
# Runs the example program against the libraries of a build.
#   examples/run.sh [build dir]      (default: build)
# MODEL_REPOSITORY_TRACE=1 makes the repository print the reason of every
# rejected call on stderr; the example makes exactly one.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
build=$(cd "$build" && pwd)
java=${JAVA:-java}
MODEL_REPOSITORY_TRACE=1 exec "$java" -Djava.library.path="$build/lib" \
  -cp "$build/lib/Model.jar:$build/examples/classes" ModelExample
