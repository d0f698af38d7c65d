#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing,
# and any further packages named on the command line.  --benchmarks adds
# expat and libxml2, which only the XMI benchmark's comparison parses use.
#   scripts/setup.sh [--benchmarks] [package...]
set -euo pipefail
extra=()
for argument in "$@"; do
  case $argument in
    --benchmarks) extra+=(libxml2-dev libexpat1-dev) ;;
    *) extra+=("$argument") ;;
  esac
done
packages=(g++ make cmake binutils openjdk-17-jdk-headless junit5 libgtest-dev
  # the consumer test: Debian's Maven, offline, with the plugins it runs, and pkg-config
  maven libmaven-resources-plugin-java libmaven-compiler-plugin-java libexec-maven-plugin-java pkg-config
  # the benchmarks' yardsticks: Eclipse EMF's dynamic objects and its XMI
  libeclipse-emf-ecore-java libeclipse-emf-ecore-xmi-java
  "${extra[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
