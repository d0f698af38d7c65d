#!/usr/bin/env bash
# The output and exit statuses of orvo-model, as a table of named cases.
# Usage: orvo_model_test.sh ORVO_MODEL FIXTURES SHARED metamodels|models
#   metamodels: the cases that read metamodels only;
#   models: the cases that read models (skipped, status 77, while the
#   repository library holds no models).
set -u
tool=$1 fixtures=$2 shared=$3 part=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME STATUS STDOUT STDERR -- ARGS...: runs the tool with ARGS and
# checks its exit status, its standard output (exactly, or "-" for any,
# "@FILE" for the content of FILE) and that its standard error matches the
# extended regular expression STDERR ("^$" for empty).
case_() {
  local name=$1 status=$2 out=$3 err=$4
  shift 5
  "$tool" "$@" >"$work/out" 2>"$work/err"
  local got=$? problem=""
  [ "$got" = "$status" ] || problem+=" status $got, not $status;"
  if [ "$out" != "-" ]; then
    if [ "${out:0:1}" = "@" ]; then cp "${out:1}" "$work/want"; else printf '%s' "$out" >"$work/want"; fi
    cmp -s "$work/want" "$work/out" || problem+=" standard output differs:$(diff "$work/want" "$work/out" | head -20);"
  fi
  grep -Eq -- "$err" "$work/err" || { [ "$err" = "^$" ] && [ ! -s "$work/err" ]; } ||
    problem+=" standard error '$(head -3 "$work/err")' does not match '$err';"
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# The lines of a stats output for counts given as "N name" pairs.
counts() {
  local total=0
  while [ $# -gt 0 ]; do printf '%s\t%s\n' "$1" "$2"; total=$((total + $1)); shift 2; done
  printf 'total\t%s\n' "$total"
}

mm=$fixtures/shop-metamodel.xmi
uml14=$shared/xmi/uml-1.4-metamodel.xmi
uml13=$shared/xmi/uml-1.3-metamodel.xmi
cwm=$shared/xmi/cwm-1.1-metamodel.xmi

if [ "$part" = metamodels ]; then
  "$tool" --help >"$work/help"
  case_ help 0 "@$work/help" '^$' -- --help
  grep -q '^SYNOPSIS' "$work/help" && grep -q '^EXIT STATUS' "$work/help" || { echo "FAIL help: no manual"; failures=$((failures + 1)); }
  # The manual of docs/orvo-model.md is the text of --help.
  manual=$fixtures/../../../docs/orvo-model.md
  awk '/^```$/ { if (inside) exit; inside = 1; next } inside' "$manual" | cmp -s - "$work/help" ||
    { echo "FAIL help-in-docs: docs/orvo-model.md's manual differs from --help"; failures=$((failures + 1)); }
  case_ help-after-command 0 "@$work/help" '^$' -- stats --help
  case_ no-command 1 "" '^error: no command' --
  case_ unknown-command 1 "" "^error: unknown command 'count'" -- count "$mm"
  case_ unknown-option 1 "" "^error: unknown option '--fast'" -- stats --fast "$mm"
  case_ convert-one-file 1 "" '^error: convert takes IN and OUT, not 1 file' -- convert "$mm"
  case_ metamodel-without-file 1 "" '^error: --metamodel needs a FILE' -- stats --metamodel

  counts 1 Model::Association 2 Model::AssociationEnd 2 Model::Attribute 2 Model::Class 2 Model::DataType \
    1 Model::Package 1 Model::Reference >"$work/shop"
  case_ stats-small-metamodel 0 "@$work/shop" '^$' -- stats "$mm"
  counts 122 Model::Association 244 Model::AssociationEnd 75 Model::Attribute 120 Model::Class 15 Model::DataType \
    26 Model::Import 9 Model::Package 165 Model::Reference 38 Model::Tag >"$work/uml14"
  case_ stats-uml14-metamodel 0 "@$work/uml14" '^$' -- stats "$uml14"
  counts 104 Model::Association 208 Model::AssociationEnd 70 Model::Attribute 110 Model::Class 18 Model::DataType \
    2 Model::Import 11 Model::Package 171 Model::Reference 29 Model::Tag >"$work/uml13"
  case_ stats-uml13-metamodel 0 "@$work/uml13" '^$' -- stats "$uml13"
  counts 219 Model::Association 438 Model::AssociationEnd 259 Model::Attribute 251 Model::Class 42 Model::DataType \
    79 Model::Import 37 Model::Package 320 Model::Reference 157 Model::Tag >"$work/cwm"
  case_ stats-cwm-metamodel 0 "@$work/cwm" '^$' -- stats "$cwm"

  case_ refused-dangling 1 "" "^error: $fixtures/dangling.xmi:7:9: dangling reference 'nowhere' in supertypes\$" \
    -- stats "$fixtures/dangling.xmi"
  case_ refused-model-as-metamodel 1 "" "^error: $fixtures/shop-unnamed.xmi: XMI.content holds no element of the MOF 1.3 Model" \
    -- stats "$fixtures/shop-unnamed.xmi"
  case_ refused-missing 1 "" "^error: $work/none.xmi: cannot open" -- stats "$work/none.xmi"
  case_ refused-directory 1 "" "^error: $work: cannot read '$work': a directory" -- verify "$work"

  case_ verify-holds 0 "" '^$' -- verify "$mm"
  case_ verify-uml14 0 "" '^$' -- verify "$uml14"
  case_ verify-violation 2 "missing-type: Attribute Shop::Item::name has no type
" '^$' -- verify "$fixtures/shop-untyped.xmi"

  # A converted metamodel has the same counts, and converting it again
  # writes the same bytes.
  case_ convert-uml14 0 "" '^$' -- convert "$uml14" "$work/uml14.xmi"
  case_ convert-uml14-counts 0 "@$work/uml14" '^$' -- stats "$work/uml14.xmi"
  case_ convert-uml14-again 0 "" '^$' -- convert "$work/uml14.xmi" "$work/uml14-again.xmi"
  cmp -s "$work/uml14.xmi" "$work/uml14-again.xmi" || { echo "FAIL convert-uml14-again: bytes differ"; failures=$((failures + 1)); }
  case_ convert-cwm 0 "" '^$' -- convert "$cwm" "$work/cwm.xmi"
  case_ convert-cwm-counts 0 "@$work/cwm" '^$' -- stats "$work/cwm.xmi"
  # The writer writes one package and what it refers to: a package nothing
  # refers to is named in a warning.
  case_ convert-left-out 0 "" "^warning: $work/uml13.xmi: .*left out: Model_Management\$" -- convert "$uml13" "$work/uml13.xmi"
  case_ convert-refused 1 "" "^error: $work/none/out.xmi: " -- convert "$mm" "$work/none/out.xmi"
  # As Ecore and back: the same counts.
  case_ convert-uml14-to-ecore 0 "" '^$' -- convert "$uml14" "$work/uml14.ecore"
  case_ convert-uml14-ecore-counts 0 "@$work/uml14" '^$' -- stats "$work/uml14.ecore"
  cp "$work/uml14.ecore" "$work/uml14-ecore.model"
  case_ stats-ecore-by-content 0 "@$work/uml14" '^$' -- stats "$work/uml14-ecore.model"
  case_ convert-ecore-to-xmi 0 "" '^$' -- convert "$work/uml14.ecore" "$work/uml14-from-ecore.xmi"
  case_ convert-ecore-to-xmi-counts 0 "@$work/uml14" '^$' -- stats "$work/uml14-from-ecore.xmi"
  case_ stats-ecore-twin 0 "$(counts 2 Model::Association 4 Model::AssociationEnd 3 Model::Attribute 2 Model::Class \
    2 Model::DataType 1 Model::Package 2 Model::Reference)
" "^warning: $shared/ecore/Family.ecore: 3:3: EDataType 'String' has no instance class" -- stats "$shared/ecore/Family.ecore"
  printf '<foo/>' >"$work/foo.ecore"
  case_ refused-ecore 1 "" "^error: $work/foo.ecore: not an Ecore file: the root is <foo>" -- stats "$work/foo.ecore"
else
  "$tool" stats --metamodel "$mm" "$fixtures/shop-model.xmi" >/dev/null 2>"$work/err"
  if grep -q 'this repository library has no' "$work/err"; then
    echo "skipped: $(cat "$work/err")"
    exit 77
  fi
  argo=$shared/m1/argouml-uml14-everything.xmi
  novo=$shared/m1/novosoft-uml13-everything.xmi
  olap=$shared/m1/cwm-olap-foodmart.xmi

  counts 1 Shop::Basket 2 Shop::Item >"$work/shop"
  case_ stats-small-model 0 "@$work/shop" '^$' -- stats --metamodel "$mm" "$fixtures/shop-model.xmi"
  # a model of a metamodel read as MOF 1.4
  case_ stats-mof14-model 0 "$(counts 1 Family::Family 2 Family::Person)
" '^$' -- stats --metamodel "$shared/ecore/Family-mof14.xmi" "$fixtures/family-model.xmi"
  # metamodels of two files, one of MOF 1.3 and one of MOF 1.4, read in turn
  case_ stats-two-metamodels 0 "$(counts 1 Family::Family 2 Family::Person)
" '^$' -- stats --metamodel "$mm" --metamodel "$shared/ecore/Family-mof14.xmi" "$fixtures/family-model.xmi"
  case_ stats-metamodel-equals 0 "@$work/shop" '^$' -- stats --metamodel="$mm" "$fixtures/shop-model.xmi"
  case_ refused-unknown 1 "" "^error: $fixtures/shop-unknown.xmi:[0-9]+:[0-9]+: .*colour" \
    -- stats --metamodel "$mm" "$fixtures/shop-unknown.xmi"
  case_ skip-unknown 0 "$(counts 1 Shop::Item)
" "^warning: $fixtures/shop-unknown.xmi: .*colour" -- stats --skip-unknown --metamodel "$mm" "$fixtures/shop-unknown.xmi"
  case_ verify-model-holds 0 "" '^$' -- verify --metamodel "$mm" "$fixtures/shop-model.xmi"
  case_ verify-model-violation 2 - '^$' -- verify --metamodel "$mm" "$fixtures/shop-unnamed.xmi"
  grep -q 'name' "$work/out" || { echo "FAIL verify-model-violation: the violation names no 'name'"; failures=$((failures + 1)); }

  # The three models of ../shared/m1, with the counts of its README.
  "$tool" stats --metamodel "$uml14" "$argo" >"$work/argo" 2>"$work/err"
  case_ stats-argouml 0 "@$work/argo" '^$' -- stats --metamodel "$uml14" "$argo"
  [ "$(tail -1 "$work/argo")" = "$(printf 'total\t219')" ] && [ "$(wc -l <"$work/argo")" = 52 ] &&
    grep -qx "$(printf '20\tCommon_Behavior::LinkEnd')" "$work/argo" && grep -qx "$(printf '12\tCore::Class')" "$work/argo" ||
    { echo "FAIL stats-argouml: not 219 instances of 51 classes: $(tail -1 "$work/argo")"; failures=$((failures + 1)); }
  "$tool" stats --metamodel "$uml13" "$novo" >"$work/novo" 2>/dev/null
  [ "$(tail -1 "$work/novo")" = "$(printf 'total\t197')" ] && [ "$(wc -l <"$work/novo")" = 50 ] &&
    grep -qx "$(printf '12\tFoundation::Core::Class')" "$work/novo" &&
    grep -qx "$(printf '2\tBehavioral_Elements::State_Machines::State')" "$work/novo" ||
    { echo "FAIL stats-novosoft: not 197 instances of 49 classes: $(tail -1 "$work/novo")"; failures=$((failures + 1)); }
  counts 6 Olap::Dimension 22 Olap::HierarchyLevelAssociation 22 Olap::Level 7 Olap::LevelBasedHierarchy \
    1 Olap::Schema >"$work/olap"
  case_ stats-cwm-olap 0 "@$work/olap" '^$' -- stats --metamodel "$cwm" "$olap"

  # Each model converted has the same counts, and converting it again
  # writes the same bytes.  The UML 1.3 library makes objects of a class the
  # metamodel says is abstract: each read of them warns.
  abstract="^warning: .*abstract class 'Behavioral_Elements::State_Machines::State' \\(2\\)"
  for m in "argo|$uml14|$argo|^\$" "novo|$uml13|$novo|$abstract" "olap|$cwm|$olap|^\$"; do
    IFS='|' read -r name meta file warned <<<"$m"
    case_ convert-$name 0 "" "$warned" -- convert --metamodel "$meta" "$file" "$work/$name-1.xmi"
    case_ convert-$name-counts 0 "@$work/$name" "$warned" -- stats --metamodel "$meta" "$work/$name-1.xmi"
    case_ convert-$name-again 0 "" "$warned" -- convert --metamodel "$meta" "$work/$name-1.xmi" "$work/$name-2.xmi"
    cmp -s "$work/$name-1.xmi" "$work/$name-2.xmi" || { echo "FAIL convert-$name-again: bytes differ"; failures=$((failures + 1)); }
    # A real model may leave required values unset: 0 or 2, a violation a line.
    "$tool" verify --metamodel "$meta" "$file" >"$work/out" 2>"$work/err"
    status=$?
    if [ $status != 0 ] && [ $status != 2 ] || grep -v "^warning: " "$work/err" | grep -q . ||
      grep -qv '^[a-z-]*: ' "$work/out"; then
      echo "FAIL verify-$name: status $status, $(head -2 "$work/err" "$work/out")"; failures=$((failures + 1))
    else
      echo "ok   verify-$name ($(wc -l <"$work/out") violations)"
    fi
  done

  # As EMF's XMI (--to emf) and read back by its root: the same counts;
  # back to XMI 1.2 gives the bytes of the first conversion.
  case_ convert-olap-to-emf 0 "" '^$' -- convert --metamodel "$cwm" "$olap" "$work/olap-emf.xmi" --to emf
  case_ convert-olap-emf-counts 0 "@$work/olap" '^$' -- stats --metamodel "$cwm" "$work/olap-emf.xmi"
  case_ convert-olap-emf-to-xmi 0 "" '^$' -- convert --metamodel "$cwm" "$work/olap-emf.xmi" "$work/olap-back.xmi"
  "$tool" convert --metamodel "$cwm" "$work/olap-back.xmi" "$work/olap-back-2.xmi" >/dev/null 2>&1
  cmp -s "$work/olap-back.xmi" "$work/olap-back-2.xmi" || { echo "FAIL convert-olap-emf-to-xmi: bytes differ"; failures=$((failures + 1)); }
  case_ convert-emf-left-out 0 "" "^warning: $work/novo-emf.xmi: left out 2 x an object of Behavioral_Elements::State_Machines::State" \
    -- convert --metamodel "$uml13" "$novo" "$work/novo-emf.xmi" --to=emf
  case_ convert-to-unknown 1 "" "^error: unknown format 'uml' for --to: give xmi or emf" \
    -- convert --metamodel "$cwm" "$olap" "$work/x.xmi" --to uml
  case_ convert-metamodel-to-emf 1 "" "^error: --to is for convert of a model" -- convert "$cwm" "$work/x.ecore" --to emf
fi

[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
