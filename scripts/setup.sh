#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing,
# and any further packages named on the command line.
set -euo pipefail
packages=(g++ make cmake binutils openjdk-17-jdk-headless junit5 libgtest-dev libxml2-dev libexpat1-dev
  # the consumer test: Debian's Maven, offline, with the plugins it runs, and pkg-config
  maven libmaven-resources-plugin-java libmaven-compiler-plugin-java libexec-maven-plugin-java pkg-config
  # the benchmarks' yardsticks: Eclipse EMF's dynamic objects and its XMI
  libeclipse-emf-ecore-java libeclipse-emf-ecore-xmi-java
  "$@")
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
