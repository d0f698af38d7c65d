// Builds the metamodel from the class description once, at first use.
#include "metamodel.hpp"

#include "model_shapes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace repo {
namespace {

constexpr int K_none = -1;  // the "no supertype" of a root in the description

struct ClassRow {
  const char* name;
  const char* cname;
  int code;
  bool abstract;
  std::vector<int> supertypes;
};

#define MM_ABSTRACT_abstract true
#define MM_ABSTRACT_concrete false
#define MM_SUPER_(s) K_##s
#define MM_CLASS_ROW_(ctx, J, C, code, abs, supers) \
  {#J, #C, code, MM_ABSTRACT_##abs, {MD_LIST(MM_SUPER_, MD_UNPACK supers)}},
// Tables that hold vectors are made at first use: the store, built when the
// library is loaded, may need them before this file's objects are initialised.
const ClassRow* classRows() {
  static const ClassRow rows[] = {MODEL_ELEMENT_TYPES(MM_CLASS_ROW_, ~)};
  return rows;
}

#define MM_FEATURE_ROW_(E, J, C, kind, ...) MODEL_ROW_SELECT(kind, MODEL_FEATURE_KINDS, MM_FEATURE_)(J, __VA_ARGS__)
#define MM_FEATURE_ATTR(J, f, fj, T) {#f, K_##J, FeatureKind::Attr, VType::T, "", "none", kTargetNone, -1, -1},
#define MM_FEATURE_DERIVED(J, f, fj, T) {#f, K_##J, FeatureKind::Derived, VType::T, "", "none", kTargetNone, -1, -1},
#define MM_FEATURE_CHAR_ATTR(J, f, fj) {#f, K_##J, FeatureKind::Attr, VType::CHAR, "", "none", kTargetNone, -1, -1},
#define MM_FEATURE_LINK_(J, kind, f, target, opposite) \
  {#f, K_##J, FeatureKind::kind, VType::INT, #target, #opposite, kTargetNone, -1, -1},
#define MM_FEATURE_REF(J, f, fj, target, opposite) MM_FEATURE_LINK_(J, Ref, f, target, opposite)
#define MM_FEATURE_MULTI(J, f, fj, target, opposite) MM_FEATURE_LINK_(J, Multi, f, target, opposite)
#define MM_FEATURE_MULTI_LOC(J, f, fj, target, opposite) MM_FEATURE_LINK_(J, MultiLoc, f, target, opposite)
#define MM_FEATURE_MULTI_RO(J, f, fj, target, opposite) MM_FEATURE_LINK_(J, MultiRO, f, target, opposite)
#define MM_FEATURE_STRINGS(J, f, fj) {#f, K_##J, FeatureKind::Strings, VType::STRING, "", "none", kTargetNone, -1, -1},
#define MM_FEATURE_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(MM_FEATURE_ROW_, ~, J, C)
const FeatureInfo kFeatureRows[] = {MODEL_ELEMENT_TYPES(MM_FEATURE_CLASS_, ~)};
static_assert(sizeof(kFeatureRows) / sizeof(kFeatureRows[0]) == kFeatureCount, "one row per feature");

// The parameter names of each class's construct, the handle first.
struct ConstructRow {
  int cls;
  std::vector<const char*> params;
};
#define MM_PARAM_NAME_(p) MM_PARAM_NAME_##p
#define MM_PARAM_NAME_INT(n) #n
#define MM_PARAM_NAME_BOOL(n) #n
#define MM_PARAM_NAME_STRING(n) #n
#define MM_PARAM_NAME_REAL(n) #n
#define MM_PARAM_NAME_CHAR(n) #n
#define MM_CONSTRUCT_ROW_(E, J, C, kind, ...) MODEL_ROW_SELECT(kind, (CONSTRUCT), MM_CONSTRUCT_)(J, __VA_ARGS__)
#define MM_CONSTRUCT_CONSTRUCT(J, ...) {K_##J, {MD_LIST(MM_PARAM_NAME_, __VA_ARGS__)}},
#define MM_CONSTRUCT_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(MM_CONSTRUCT_ROW_, ~, J, C)
const std::vector<ConstructRow>& constructRows() {
  static const std::vector<ConstructRow> rows = {MODEL_ELEMENT_TYPES(MM_CONSTRUCT_CLASS_, ~)};
  return rows;
}

// Construct parameters whose names do not say which attribute they set
// (the description's MODEL_CONSTRUCT_ALIASES).
struct ParamAlias {
  const char* cls;
  const char* param;
  const char* feature;
};
#define MM_ALIAS_(cls, param, feature) {#cls, #param, #feature},
const ParamAlias kParamAliases[] = {MODEL_CONSTRUCT_ALIASES(MM_ALIAS_)};
#undef MM_ALIAS_

// The MOF enumerations held as int codes, by attribute name.
struct EnumerationRange {
  const char* feature;
  int maxCode;
};
#define MM_NAME_(attribute) #attribute
#define MM_COUNT_(...) MD_NARGS(__VA_ARGS__)
#define MM_ENUMERATION_(kind, doc, attribute, literals) {MD_APPLY(MM_NAME_, attribute), MD_APPLY(MM_COUNT_, literals) - 1},
const EnumerationRange kEnumerations[] = {MODEL_ENUMERATIONS(MM_ENUMERATION_)};
#undef MM_ENUMERATION_
#undef MM_COUNT_
#undef MM_NAME_

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "model repository: inconsistent class description: %s\n", what.c_str());
  std::abort();
}

int classNamed(const Metamodel& m, const char* name) {
  for (int k = 0; k < kClassCount; ++k)
    if (std::strcmp(m.classes[k].name, name) == 0) return k;
  return -1;
}

}  // namespace

void collectFeatures(const Metamodel& m, int cls, std::vector<int>& out, std::vector<bool>& seen) {
  if (seen[size_t(cls)]) return;
  seen[size_t(cls)] = true;
  for (int s : m.classes[size_t(cls)].supertypes) collectFeatures(m, s, out, seen);
  for (int f = 0; f < int(m.features.size()); ++f)
    if (m.features[size_t(f)].owner == cls) out.push_back(f);
}

int codeWidth(int maxCode) {
  int w = 1;
  while ((1 << w) <= maxCode) ++w;
  return w;
}

// Slots: 8-byte slots (texts, reals), then 4-byte slots (the number of the
// multi-valued features' record, ints, handles); flags, "set" marks, enumeration codes and "text held
// inline" marks are bits of the header's flag word.  The MOF Model's fit
// in the 24 bits; a model class that runs out holds the rest of its codes
// in slots and its texts always pointed to.  A model class numbered 254 or
// more (the header's class byte says 0xFE) holds its number in the first
// slot.
bool layOut(Metamodel& m, ClassInfo& c, int number) {
  constexpr int kFlagBits = 24;
  const bool model = !m.packages.empty();
  c.at.assign(m.features.size(), Place());
  uint16_t size = model && number >= kWideClassNumber ? 16 : 8;
  int bits = 0;
  auto flag = [&](int f, int width) {
    if (bits + width > kFlagBits) {
      if (!model) broken(std::string("too many flags in ") + c.name);
      return false;
    }
    c.at[size_t(f)].bit = uint8_t(bits);
    c.at[size_t(f)].width = uint8_t(width);
    bits += width;
    return true;
  };
  for (int f : c.features)
    if (m.features[f].multi() || m.features[f].kind == FeatureKind::Strings) c.hasLinks = true;
  for (int f : c.features) {
    const FeatureInfo& fi = m.features[size_t(f)];
    bool text = fi.kind == FeatureKind::Attr && (fi.type == VType::STRING || fi.type == VType::CHAR);
    if (text || (fi.kind == FeatureKind::Attr && fi.type == VType::REAL)) { c.at[size_t(f)].offset = size; size += 8; }
    if (text) flag(f, 1);  // set: the text is held in the slot itself
  }
  if (c.hasLinks) {
    c.linksOffset = size;
    size += 4;
  }
  if (!model && !m.isA(number, K_ModelElement)) {
    c.holdersOffset = size;
    size += 4;
  }
  for (int f : c.features) {
    const FeatureInfo& fi = m.features[size_t(f)];
    bool code = fi.kind == FeatureKind::Attr && (fi.type == VType::BOOL || (fi.type == VType::INT && fi.maxCode >= 0));
    if (code && flag(f, fi.type == VType::BOOL ? 1 : codeWidth(fi.maxCode))) continue;
    if (code || (fi.kind == FeatureKind::Attr && fi.type == VType::INT) || fi.kind == FeatureKind::Ref) {
      c.at[size_t(f)].offset = size;
      size += 4;
      if (fi.kind == FeatureKind::Ref && fi.target == kTargetInt) flag(f, 1);
    }
  }
  if (size > kLargestObject) return false;
  c.size = uint16_t((size + 7) & ~7);
  return true;
}

namespace {

Metamodel build() {
  Metamodel m;
  m.classes.resize(kClassCount);
  m.features.resize(kFeatureCount);
  for (int k = 0; k < kClassCount; ++k) {
    const ClassRow& r = classRows()[k];
    ClassInfo& c = m.classes[k];
    c.name = r.name;
    c.cname = r.cname;
    c.code = r.code;
    c.abstract = r.abstract;
    for (int s : r.supertypes)
      if (s != K_none) c.supertypes.push_back(s);
    if (c.code != k + kFirstCode) broken(std::string("code of ") + c.name);
  }
  for (int k = 0; k < kClassCount; ++k) m.classes[k].ancestors = uint64_t(1) << k;
  for (bool grew = true; grew;) {  // supertypes may be listed after their subtypes
    grew = false;
    for (ClassInfo& c : m.classes)
      for (int s : c.supertypes) {
        uint64_t all = c.ancestors | m.classes[s].ancestors;
        if (all != c.ancestors) { c.ancestors = all; grew = true; }
      }
  }
  for (int k = 0; k < kClassCount; ++k)
    for (int s : m.classes[k].supertypes)
      if ((m.classes[s].ancestors >> k) & 1u) broken(std::string("generalization cycle at ") + m.classes[k].name);
  for (int f = 0; f < kFeatureCount; ++f) {
    FeatureInfo& fi = m.features[f];
    fi = kFeatureRows[f];
    if (fi.kind == FeatureKind::Ref || fi.multi()) {
      if (std::strcmp(fi.targetName, "Int") == 0) fi.target = kTargetInt;
      else if (std::strcmp(fi.targetName, "Collection") == 0) fi.target = kTargetCollection;
      else fi.target = classNamed(m, fi.targetName);
      if (fi.target == -1) broken(std::string("target of ") + fi.name);
    }
    if (fi.kind == FeatureKind::Attr && fi.type == VType::INT)
      for (const EnumerationRange& e : kEnumerations)
        if (std::strcmp(e.feature, fi.name) == 0) fi.maxCode = e.maxCode;
  }
  for (int k = 0; k < kClassCount; ++k) {
    std::vector<bool> seen(kClassCount, false);
    collectFeatures(m, k, m.classes[k].features, seen);
  }
  for (int f = 0; f < kFeatureCount; ++f) {  // both ends of every link name each other
    FeatureInfo& fi = m.features[f];
    if (std::strcmp(fi.oppositeName, "none") == 0) continue;
    fi.opposite = m.featureNamed(fi.target, fi.oppositeName);
    if (fi.opposite < 0) broken(std::string("opposite of ") + fi.name);
  }
  for (int f = 0; f < kFeatureCount; ++f) {
    const FeatureInfo& fi = m.features[f];
    if (fi.opposite >= 0 && m.features[fi.opposite].opposite != f)
      broken(std::string("link ends of ") + fi.name);
  }
  for (int k = 0; k < kClassCount; ++k) {
    ClassInfo& c = m.classes[k];
    for (size_t i = 0; i < c.features.size(); ++i)  // one feature per name in a class
      for (size_t j = i + 1; j < c.features.size(); ++j)
        if (std::strcmp(m.features[c.features[i]].name, m.features[c.features[j]].name) == 0)
          broken(std::string("two features named ") + m.features[c.features[i]].name + " in " + c.name);
    layOut(m, c, k);
  }
  for (const ConstructRow& row : constructRows()) {
    ClassInfo& c = m.classes[row.cls];
    for (size_t i = 1; i < row.params.size(); ++i) {
      const char* name = row.params[i];
      for (const ParamAlias& a : kParamAliases)
        if (std::strcmp(a.cls, c.name) == 0 && std::strcmp(a.param, name) == 0) name = a.feature;
      int f = m.featureNamed(row.cls, name);
      if (f < 0) broken(std::string("construct parameter ") + row.params[i] + " of " + c.name);
      c.construct.push_back(f);
    }
  }
  return m;
}

}  // namespace

int Metamodel::featureNamed(int cls, const char* name) const {
  if (cls < 0 || cls >= int(classes.size()) || name == nullptr) return -1;
  if (!featuresByName.empty()) {
    auto it = featuresByName[size_t(cls)].find(name);
    return it == featuresByName[size_t(cls)].end() ? -1 : it->second;
  }
  for (int f : classes[size_t(cls)].features)
    if (std::strcmp(features[size_t(f)].name, name) == 0) return f;
  return -1;
}

const Metamodel& metamodel() {
  // The language runs this initialiser once even when threads race to it. The object is never
  // deleted, so references stay valid while other static objects are destroyed at exit.
  static const Metamodel* const m = new Metamodel(build());
  return *m;
}

}  // namespace repo
