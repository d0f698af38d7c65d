#!/bin/sh
# Runs the benchmarks of a build and prints one table: each figure for our
# repository called from C++ directly and from Java through the bridge.
#   benchmarks/run.sh [build dir]      (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bench=$build/benchmarks
java=${JAVA:-java}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
raw=$build/jars/model-raw-$version.jar
api=$build/jars/model-repository-$version.jar
for f in "$bench/bench_direct" "$bench/classes/com/orvo/bench/JavaBenchmark.class" "$build/lib/libModel_java.so" "$raw"; do
  [ -e "$f" ] || { echo "run.sh: $f is missing; build first: cmake --build $build" >&2; exit 1; }
done

direct=$(mktemp) bridged=$(mktemp) emf_figures=$(mktemp)
trap 'rm -f "$direct" "$bridged" "$emf_figures"' EXIT

echo "nproc: $(nproc)   $(uname -m)   $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "running the C++ benchmark..." >&2
"$bench/bench_direct" > "$direct"
echo "running the Java benchmark..." >&2
# A fixed, pre-touched heap keeps the JVM's own growth out of the RSS figure.
"$java" -Xms512m -Xmx512m -XX:+AlwaysPreTouch -Dpage.size="$(getconf PAGESIZE)" \
  -Djava.library.path="$build/lib:$bench" \
  -cp "$raw:$bench/classes" com.orvo.bench.JavaBenchmark > "$bridged"

# Rows in the order of the Java run, the C++ figure beside each.
awk -F '\t' '
  NR == FNR { direct[$1] = $2; next }
  { rows[++n] = $1; bridged[$1] = $2; unit[$1] = $3 }
  END {
    line = "--------------------------------------------------------------------------------------------"
    printf "%-48s %14s %16s  %s\n%s\n", "figure", "C++ direct", "Java via bridge", "unit", line
    for (i = 1; i <= n; i++) {
      r = rows[i]
      d = (r in direct) ? direct[r] : "-"
      printf "%-48s %14s %16s  %s\n", r, d, bridged[r], unit[r]
    }
  }' "$direct" "$bridged"

# The yardstick: the same reads from EMF's dynamic objects, when built.
emf=/usr/share/java/eclipse-emf-ecore.jar:/usr/share/java/eclipse-emf-common.jar
if [ -e "$bench/emf-classes/com/orvo/bench/EmfBaseline.class" ]; then
  echo
  echo "running the EMF yardstick..." >&2
  "$java" -Xms1g -Xmx1g -cp "$bench/emf-classes:$emf" com.orvo.bench.EmfBaseline | tee "$emf_figures" |
    awk -F '\t' '{ printf "%-48s %14s %16s  %s\n", $1, "-", $2, $3 }'
fi

# The two setters beside the floors of their JNI signatures and EMF's eSet.
if [ -s "$emf_figures" ]; then
  echo
  awk -F '\t' '
    NR == FNR { emf[$1] = $2; next }
    { ours[$1] = $2 }
    END {
      printf "%-28s %10s %10s %8s %10s %10s\n", "write (Java)", "ours ns", "floor ns", "/floor", "EMF ns", "/EMF"
      row("int set (visibility)", ours["set int attribute (visibility)"],
          ours["empty JNI call void f(int, int)"], emf["EMF eSet int attribute (visibility)"])
      row("String set (name)", ours["set String attribute (name)"],
          ours["empty JNI call void f(int, String) (UTF-8 borrowed)"], emf["EMF eSet String attribute (name)"])
    }
    function row(label, t, floor, e) {
      printf "%-28s %10.1f %10.1f %7.2fx %10.1f %9.1fx\n", label, t, floor, t / floor, e, t / e
    }' "$emf_figures" "$bridged"
fi

# The Java API against the raw natives, in one run of its own; its read
# cache figures beside EMF's from the run above.
if [ -e "$bench/api-classes/com/orvo/bench/ApiBenchmark.class" ]; then
  echo "running the Java API benchmark..." >&2
  echo
  "$java" -Xms512m -Xmx512m -XX:+AlwaysPreTouch -Dpage.size="$(getconf PAGESIZE)" \
    -Djava.library.path="$build/lib" -Demf.figures="$emf_figures" \
    -cp "$raw:$api:$bench/api-classes" com.orvo.bench.ApiBenchmark |
    awk -F '\t' '
      BEGIN { printf "%-84s %12s  %s\n", "Java API figure", "value", "unit" }
      { printf "%-84s %12s  %s\n", $1, $2, $3 }'
fi
