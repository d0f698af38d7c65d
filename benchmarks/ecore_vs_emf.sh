#!/bin/sh
# Our Ecore write and read of the CWM 1.1 metamodel beside EMF's own load
# and save of the same .ecore file (see EmfEcoreBaseline.java), run in
# turns, a few rounds each, so that the load of a shared machine weighs on
# both alike; prints every round, then the best of each and how many times
# faster ours is.
#   benchmarks/ecore_vs_emf.sh [build dir] [rounds]      (default: build, 3)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
java=${JAVA:-java}
emf=/usr/share/java/eclipse-emf-ecore.jar:/usr/share/java/eclipse-emf-common.jar:/usr/share/java/eclipse-emf-ecore-xmi.jar
ours=$build/bin/ecore_bench
for f in "$ours" "$build/benchmarks/emf-ecore-classes/com/orvo/bench/EmfEcoreBaseline.class"; do
  [ -e "$f" ] || { echo "ecore_vs_emf.sh: $f is missing; install EMF (scripts/setup.sh) and build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/cwm-1.1.ecore
figures=$work/figures
for round in $(seq "$rounds"); do
  "$ours" "$file" 20 | awk -F '\t' '/write/ { print "write", $2 } /read/ { print "read", $2 }' >> "$figures"
  "$java" -cp "$build/benchmarks/emf-ecore-classes:$emf" com.orvo.bench.EmfEcoreBaseline "$file" 20 |
    awk -F '\t' '/load/ { print "emf_load", $2 } /save/ { print "emf_save", $2 }' >> "$figures"
  echo "round $round:" $(awk '{ v[$1] = $2 } END {
    printf "read %s ms, EMF load %s ms; write %s ms, EMF save %s ms", v["read"], v["emf_load"], v["write"], v["emf_save"] }' "$figures")
done
echo
echo "CWM 1.1 metamodel as Ecore ($(wc -c < "$file") bytes):"
awk '{ if (!($1 in best) || $2 < best[$1]) best[$1] = $2 }
  END {
    printf "%-6s %10s %10s %8s\n", "", "ours", "EMF", "faster"
    printf "%-6s %10.3f %10.3f %7.2fx\n", "read", best["read"], best["emf_load"], best["emf_load"] / best["read"]
    printf "%-6s %10.3f %10.3f %7.2fx\n", "write", best["write"], best["emf_save"], best["emf_save"] / best["write"]
    print "(ms, best of every run; faster: EMF over ours)"
  }' "$figures"
