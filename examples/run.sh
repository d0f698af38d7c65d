#!/bin/sh
# Runs an example program against the libraries of a build.
#   examples/run.sh [build dir] [raw]      (default: build)
# Without "raw": MofExample, the three tasks of a metamodel author on the
# Java API (com.orvo.mof), with the UML 1.4 metamodel of ../shared/xmi.
# With "raw": ModelExample, on the native methods of com.orvo.Model;
# MODEL_REPOSITORY_TRACE=1 makes the repository print the reason of every
# rejected call on stderr, and that example makes exactly one.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
build=$(cd "$build" && pwd)
java=${JAVA:-java}
# The jars as installed: model-raw (the raw classes, natives inside) and
# model-repository (the Java API), named by the build's version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
raw=$build/jars/model-raw-$version.jar
api=$build/jars/model-repository-$version.jar
if [ "${2:-}" = raw ]; then
  MODEL_REPOSITORY_TRACE=1 exec "$java" -Djava.library.path="$build/lib" \
    -cp "$raw:$build/examples/classes" ModelExample
fi
exec "$java" -Djava.library.path="$build/lib" \
  -cp "$raw:$api:$build/examples/mof-classes" \
  MofExample "$root/../shared/xmi/uml-1.4-metamodel.xmi"
