#!/bin/sh
# libModel_java exports exactly the entry points of the description, needs
# the three outside libraries and finds them beside itself.
#   exports_test.sh <libModel_java.so> <print_entry_names> <nm> <readelf>
set -eu
library=$1 names=$2 nm=$3 readelf=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

"$names" | sort > "$work/expected"
"$nm" -D --defined-only "$library" | awk '{ print $NF }' | sort > "$work/exported"
if [ "$(wc -l < "$work/expected")" -ne 588 ]; then
  echo "the description gives $(wc -l < "$work/expected") entry points, not 588"; status=1
fi
if ! diff -u "$work/expected" "$work/exported"; then
  echo "exported names differ from the description (- missing, + extra)"; status=1
fi
if "$nm" -D "$library" | grep -q 'JNI_On\(Load\|Unload\)'; then
  echo "JNI_OnLoad or JNI_OnUnload is exported"; status=1
fi

"$readelf" -d "$library" > "$work/dynamic"
for needed in libOrvoModel.so libOrvoSupport.so libOrvoText.so; do
  if ! grep -q "(NEEDED).*\[$needed\]" "$work/dynamic"; then
    echo "not NEEDED: $needed"; status=1
  fi
done
if ! grep -q '(RUNPATH).*\[\$ORIGIN\]' "$work/dynamic"; then
  echo "RUNPATH is not \$ORIGIN:"; grep 'R.*PATH' "$work/dynamic" || true; status=1
fi
exit $status
