#!/bin/sh
# Our XMI read and write beside EMF's XMI load and save, on models of the same
# objects (see EmfXmiBaseline.java), at 10,000, 100,000 and 1,000,000
# elements. The two run in turns, a few rounds each, so that the load of a
# shared machine weighs on both alike; prints every round, then the best
# of each and how many times faster ours is.
#   benchmarks/xmi_vs_emf.sh [build dir] [rounds]      (default: build, 3)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
java=${JAVA:-java}
emf=/usr/share/java/eclipse-emf-ecore.jar:/usr/share/java/eclipse-emf-common.jar:/usr/share/java/eclipse-emf-ecore-xmi.jar
ours=$build/bin/xmi_bench
for f in "$ours" "$build/benchmarks/emf-xmi-classes/com/orvo/bench/EmfXmiBaseline.class"; do
  [ -e "$f" ] || { echo "xmi_vs_emf.sh: $f is missing; install EMF (scripts/setup.sh) and build first" >&2; exit 1; }
done

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for elements in 10000 100000 1000000; do
  case $elements in 1000000) runs=4 ;; *) runs=7 ;; esac
  for round in $(seq "$rounds"); do
    "$java" -Xms6g -Xmx6g -cp "$build/benchmarks/emf-xmi-classes:$emf" com.orvo.bench.EmfXmiBaseline "$elements" "$runs" |
      awk -F '\t' -v n="$elements" '/save/ { print n, "emf_save", $2 } /load/ { print n, "emf_load", $2 }' >> "$figures"
    "$ours" read "$elements" "$runs" | awk -v n="$elements" '/best/ { print n, "read", $(NF-1) }' >> "$figures"
    "$ours" write "$elements" "$runs" | awk -v n="$elements" '/best/ { print n, "write", $(NF-1) }' >> "$figures"
    echo "round $round, $elements elements:" $(awk -v n="$elements" '$1 == n { v[$2] = $3 } END {
      printf "read %s, EMF load %s; write %s, EMF save %s", v["read"], v["emf_load"], v["write"], v["emf_save"] }' "$figures")
  done
done
echo
awk '{ k = $1 " " $2; if (!(k in best) || $3 < best[k]) best[k] = $3; sizes[$1] = 1 }
  END {
    printf "%-10s %10s %10s %8s %10s %10s %8s\n", "elements", "read", "EMF load", "faster", "write", "EMF save", "faster"
    n = split("10000 100000 1000000", order, " ")
    for (i = 1; i <= n; i++) {
      s = order[i]
      if (!(s in sizes)) continue
      r = best[s " read"]; l = best[s " emf_load"]; w = best[s " write"]; v = best[s " emf_save"]
      printf "%-10s %10.3f %10.3f %7.2fx %10.3f %10.3f %7.2fx\n", s, r, l, l / r, w, v, v / w
    }
    print "(µs per element, best of every run; faster: EMF over ours)"
  }' "$figures"
