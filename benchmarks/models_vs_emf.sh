#!/bin/sh
# Models of a metamodel beside EMF's dynamic objects, in one run: the
# synthetic UML 1.4 models of EmfModelBaseline (packages of 40 classes with
# their stereotype, tagged value, attributes, operations, associations and
# generalizations) at 10,000, 100,000 and 1,000,000 objects, made, saved,
# loaded and read by EMF (EmfModelBaseline), by our Java API
# (ModelApiBenchmark) and by the library alone (model_bench), in turns.
# Prints every figure, then a table of ours against EMF's.
#   benchmarks/models_vs_emf.sh [build dir] [sizes...]   (default: build, 10000 100000 1000000)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ $# -gt 0 ] && shift
sizes=${*:-10000 100000 1000000}
java=${JAVA:-java}
version=$(sed -n 's/^project(Model_java VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
raw=$build/jars/model-raw-$version.jar
api=$build/jars/model-repository-$version.jar
emf=/usr/share/java/eclipse-emf-ecore.jar:/usr/share/java/eclipse-emf-common.jar:/usr/share/java/eclipse-emf-ecore-xmi.jar
metamodel=$root/../shared/xmi/uml-1.4-metamodel.xmi
for f in "$build/bin/model_bench" "$build/benchmarks/emf-model-classes" "$build/benchmarks/model-api-classes" "$metamodel"; do
  [ -e "$f" ] || { echo "models_vs_emf.sh: $f is missing; install EMF (scripts/setup.sh) and build first" >&2; exit 1; }
done

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for n in $sizes; do
  case $n in 1000000) runs=2; heap=6g ;; *) runs=3; heap=4g ;; esac
  echo "== $n objects" >&2
  "$java" -Xms$heap -Xmx$heap -Djava.library.path="$build/lib" \
    -cp "$build/benchmarks/emf-model-classes:$raw:$api:$emf" com.orvo.bench.EmfModelBaseline "$metamodel" "$n" "$runs" |
    sed "s/^/$n\t/" | tee -a "$figures"
  "$java" -Xms$heap -Xmx$heap -Djava.library.path="$build/lib" \
    -cp "$raw:$api:$build/benchmarks/model-api-classes" com.orvo.bench.ModelApiBenchmark "$metamodel" "$n" "$runs" |
    sed "s/^/$n\t/" | tee -a "$figures"
  "$build/bin/model_bench" "$metamodel" "$n" --runs "$runs" | sed "s/^[0-9]* objects: //; s/^/$n\t/" | tee -a "$figures"
done
echo
awk -F '\t' '
  { v[$1 "|" $2] = $3; sizes[$1] = 1 }
  function row(label, ours, theirs, n,   a, b) {
    a = v[n "|" ours]; b = v[n "|" theirs]
    if (a == "" || b == "") return
    printf "%-9s %-44s %10.3f %10.3f %7.2fx\n", n, label, a, b, a / b
  }
  END {
    printf "%-9s %-44s %10s %10s %8s\n", "objects", "figure", "ours", "EMF", "ours/EMF"
    split("10000 100000 1000000", order, " ")
    for (i = 1; i <= 3; i++) {
      n = order[i]
      if (!(n in sizes)) continue
      row("create with values, ns/object (Java API)", "API create with values", "EMF create with values", n)
      row("create with values by map, ns/object", "API create with values, by map", "EMF create with values", n)
      row("read a model, µs/object (library)", "ModelRepository_readModel, file to extent", "EMF XMI load", n)
      row("read a model, µs/object (Java API)", "API XMI load", "EMF XMI load", n)
      row("write a model, µs/object (library)", "ModelRepository_writeModel, extent to file", "EMF XMI save", n)
      row("write a model, µs/object (Java API)", "API XMI save", "EMF XMI save", n)
      row("read EMF'"'"'s XMI, µs/object (library)", "ModelRepository_readModelEmf, file to extent", "EMF XMI load", n)
      row("write EMF'"'"'s XMI, µs/object (library)", "ModelRepository_writeModelEmf, extent to file", "EMF XMI save", n)
      row("file, bytes/object", "file", "EMF file", n)
      row("EMF'"'"'s XMI file, bytes/object", "EMF'"'"'s XMI file", "EMF file", n)
      row("get String attribute, cached, ns", "API get String attribute (cached)", "EMF eGet String attribute", n)
      row("get single reference, cached, ns", "API get single reference (cached)", "EMF eGet single reference", n)
    }
  }' "$figures"
