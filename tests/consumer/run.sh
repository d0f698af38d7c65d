#!/bin/sh
# Installs a build into a temporary prefix and uses what was installed as
# another project would:
#   - the Maven project here, built offline against the prefix's Maven
#     repository, run with the self-loading jar and no java.library.path
#     (and four JVMs at once on an empty cache), with java.library.path set
#     to the prefix's lib/, with neither way working, and on JDK 25 where it
#     is installed;
#   - the C program of c/, built with find_package(OrvoModel) and with
#     pkg-config;
#   - an address of the installed, stripped library, symbolized from its
#     split debug file (when the build installs split debug information).
#   tests/consumer/run.sh <build dir> [JDK 25 home]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
jdk25=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
expect() {  # expect <what> <text> <output>
  case "$3" in
    *"$2"*) echo "ok: $1" ;;
    *) echo "FAILED: $1: no \"$2\" in:"; echo "$3"; failures=$((failures + 1)) ;;
  esac
}

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
version=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion orvo-model)
echo "installed $version into $prefix"
# Each jar has one name: the build's jars/<name>-<version>.jar is installed as is.
for artifact in model-raw model-repository; do
  if cmp -s "$build/jars/$artifact-$version.jar" "$prefix/share/java/$artifact-$version.jar"; then
    echo "ok: $artifact-$version.jar installed under its build name"
  else
    echo "FAILED: $build/jars/$artifact-$version.jar is not what share/java/$artifact-$version.jar holds"
    failures=$((failures + 1))
  fi
done

# ---- Java, through Maven, offline ----
# Offline Maven still reads file:// repositories when told that the file
# protocol is not network (aether.offline.protocols).
mkdir "$work/java"
cp -R "$here/pom.xml" "$here/src" "$work/java/"
export ORVO_MAVEN_REPO="$prefix/share/maven-repo" CONSUMER_LOCAL_REPO="$work/m2"
export XDG_CACHE_HOME="$work/cache"
# The bridge is linked against the interface's names only; binding every
# symbol at load proves the installed repository library defines all it calls.
export LD_BIND_NOW=1
# maven <log> <arguments...>: runs Maven in the copy of the project and prints
# its output without the colour codes Maven 3.8 writes even in batch mode.
maven() {
  log=$1
  shift
  status=0
  (cd "$work/java" && mvn -B -q -o -s "$here/settings.xml" -Daether.offline.protocols=file \
    -Dorvo.version="$version" "$@") > "$log" 2>&1 || status=$?
  sed 's/\x1b\[[0-9;]*m//g' "$log"
  return $status
}
maven "$work/compile.log" compile
echo "maven: com.orvo:model-raw:$version resolved from $ORVO_MAVEN_REPO, consumer compiled"

out=$(maven "$work/run.log" exec:exec) || true
echo "$out"
expect "self-loading jar, no java.library.path" "loaded from: $XDG_CACHE_HOME/orvo-model/" "$out"

# Four JVMs starting at once on an empty cache: each extracts, none loads a
# half-written copy.
classpath="$prefix/share/java/model-raw.jar:$work/java/target/classes"
for n in 1 2 3 4; do
  XDG_CACHE_HOME="$work/cache-at-once" java -cp "$classpath" com.example.UseModel > "$work/at-once-$n.out" 2>&1 &
done
wait
for n in 1 2 3 4; do
  expect "four JVMs at once on an empty cache, number $n" "loaded from: $work/cache-at-once/orvo-model/" \
    "$(cat "$work/at-once-$n.out")"
done

out=$(maven "$work/run.log" exec:exec -Dconsumer.jvm="-Djava.library.path=$prefix/lib") || true
echo "$out"
expect "java.library.path wins over the jar" "loaded from: $prefix/lib" "$out"

# Neither way: the error names both and what each tried.
mkdir -m 0777 "$work/open"
out=$(XDG_CACHE_HOME="$work/open" java -cp "$prefix/share/java/model-raw.jar:$work/java/target/classes" \
  com.example.UseModel 2>&1) || true
expect "no way works: the error names java.library.path" "from java.library.path" "$out"
expect "no way works: the error names the jar's refusal" "writable by every user" "$out"

if [ -n "$jdk25" ] && [ -x "$jdk25/bin/java" ]; then
  out=$(maven "$work/run.log" exec:exec -Dconsumer.java="$jdk25/bin/java") || true
  echo "$out"
  expect "self-loading jar on JDK 25" "Java consumer on Java 25" "$out"
else
  echo "skipped: the consumer on JDK 25 (none installed)"
fi

# ---- C, with find_package and with pkg-config ----
cmake -S "$here/c" -B "$work/c" -DCMAKE_PREFIX_PATH="$prefix" > "$work/c.log"
cmake --build "$work/c" >> "$work/c.log"
out=$("$work/c/model_consumer" 2>&1) || true
expect "C program with find_package(OrvoModel)" "= Shop::Item" "$out"

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046 # pkg-config's flags are separate words
cc -o "$work/pkg_consumer" "$here/c/main.c" $(pkg-config --cflags --libs orvo-model) -Wl,-rpath,"$prefix/lib"
out=$("$work/pkg_consumer" 2>&1) || true
expect "C program with pkg-config" "= Shop::Item" "$out"
expect "C program needs the versioned SONAME" "[libOrvoModel.so.1]" "$(readelf -d "$work/pkg_consumer")"

# ---- a crash address, symbolized from the split debug information ----
library=$(readlink -f "$prefix/lib/libOrvoModel.so")
if [ -d "$prefix/lib/debug/.build-id" ]; then
  id=$(readelf -n "$library" | sed -n 's/.*Build ID: //p')
  debug="$prefix/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug"
  address=$(nm -D --defined-only "$library" | awk '$3 == "initModelClass" { print $1 }')
  expect "the installed library is stripped" "no symbols" "$(nm "$library" 2>&1)"
  out=$(addr2line -f -e "$debug" "0x$address")
  expect "an address of it is symbolized from $debug" ".cpp:" "$out"
else
  echo "skipped: symbolizing (this build installs the libraries unstripped)"
fi

if [ "$failures" -ne 0 ]; then
  echo "consumer: $failures check(s) failed"
  exit 1
fi
echo "consumer: every check passed"
