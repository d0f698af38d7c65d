// The MOF 1.3 Model as the interchange dialect sees it, derived from the
// class description (model_description.h) and the repository's metamodel:
// the classes by their codes, the features by the repository's own feature
// ids (repo::F_<class>_<feature>), and the XML form of each feature from its
// row.  What is the dialect's own stays here: the form of the features a
// row does not decide (kDialectForms), the written order (a rule, see
// ClsInfo::written), and the MOF 1.4 classes a file may hold.
#ifndef XMI_MODEL_HPP
#define XMI_MODEL_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metamodel.hpp"
#include "model_shapes.h"

namespace xmi {

// C_<JavaName>: the class codes of the description (14 any .. 52 Class).
#define XMI_CLASS_CODE_(ctx, J, C, code, abs, supers) C_##J = code,
enum Cls : uint8_t {
  C_None = 0,
  MODEL_ELEMENT_TYPES(XMI_CLASS_CODE_, ~)
  // Classes of the MOF 1.4 Model that a file may hold, read onto the MOF 1.3
  // Model (storedAs): the five types become DataTypes with a type code, a
  // StructureField becomes a member of its structure's code.
  C_PrimitiveType, C_EnumerationType, C_StructureType, C_CollectionType, C_AliasType,
  C_StructureField,
};
#undef XMI_CLASS_CODE_
// The Model classes are ModelElement and those after it; the reader knows
// them and the MOF 1.4 ones.
constexpr int kFirstCls = C_ModelElement, kLastCls = C_PrimitiveType - 1, kLastReadCls = C_StructureField;
static_assert(kLastReadCls - kFirstCls < 32, "ClsInfo::ancestors holds a bit per Model class");

enum class Kind : uint8_t {
  Text,      // an attribute holding a text (NULL = no value)
  Bool,
  Enum,      // `enumType` tells which literals
  Ref,       // single-valued link, `target` its class
  Refs,      // multi-valued link in order
  Contents,  // Namespace.contents: nested definitions or idrefs
  Mult,      // a MultiplicityType record: four XMI.field, or one element with four attributes
  Any,       // one XMI.any
  Anys,      // XMI.any each
  TypeCode,  // one XMI.CorbaTypeCode
  Ignored,   // derived features a file may give anyway
  Label,     // a text per element, repeatable (MOF 1.4 EnumerationType.labels)
};

// E_<Kind>: the enumerations of the description, in its order.
#define XMI_ENUM_TYPE_(kind, doc, attribute, literals) E_##kind,
enum EnumType : uint8_t { E_None, MODEL_ENUMERATIONS(XMI_ENUM_TYPE_) E_Count };
#undef XMI_ENUM_TYPE_

// F_<JavaName>_<feature>: the repository's feature ids, then the features of
// the MOF 1.4 classes only, which have no repository feature.
#define XMI_FEAT_ID_ROW_(E, J, C, kind, ...) MODEL_ROW_IF(kind, MODEL_FEATURE_KINDS, XMI_FEAT_ID_ONE_)(J, __VA_ARGS__)
#define XMI_FEAT_ID_ONE_(J, f, ...) F_##J##_##f = repo::F_##J##_##f,
#define XMI_FEAT_ID_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(XMI_FEAT_ID_ROW_, ~, J, C)
enum Feat : uint8_t {
  MODEL_ELEMENT_TYPES(XMI_FEAT_ID_CLASS_, ~)
  F_EnumerationType_labels = repo::kFeatureCount,
  F_CollectionType_multiplicity,
  F_Count
};
// The Model's features are ModelElement's first and those after it: the
// reader keeps a bit for each (featBit).
constexpr int kFirstModelFeat = F_ModelElement_name;
static_assert(F_Count - kFirstModelFeat <= 64, "a bit per Model feature in a uint64_t");
inline uint64_t featBit(Feat f) { return uint64_t(1) << (f - kFirstModelFeat); }

// The dialect's view of a feature: its XML name, the class whose name
// prefixes its feature elements, its kind in the file, whether the writer
// writes it.  `declaring` is C_None for a feature no file holds: those of
// the value records and type nodes, and the read-only ends of links.
struct FeatInfo {
  const char* name;
  Cls declaring;
  Kind kind;
  EnumType enumType;  // Enum
  Cls target;         // Ref, Refs
  bool written;
  bool noForm;        // a Model feature whose row has no form in the dialect
};

// The form of the features whose row alone does not decide it.
struct DialectForm {
  int feature;  // repo::F_<class>_<feature>
  Kind kind;
  bool written;
};
constexpr DialectForm kDialectForms[] = {
    {repo::F_Namespace_contents, Kind::Contents, true},
    // Given by the contents that hold the element.
    {repo::F_ModelElement_container, Kind::Ignored, false},
    // Derived in MOF 1.3; ours is written in the extension only.
    {repo::F_ModelElement_requiredElements, Kind::Ignored, false},
    // Read, and written from the other end (Constraint.constrainedElements).
    {repo::F_ModelElement_constraints, Kind::Refs, false},
    // Written in the extension, when it is not the end derived from the
    // referenced end.
    {repo::F_Reference_exposedEnd, Kind::Ref, false},
};

namespace derivation {

constexpr bool same(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

struct ClassName {
  const char* name;
  Cls code;
};
#define XMI_CLASS_NAME_(ctx, J, C, code, abs, supers) {#J, C_##J},
constexpr ClassName kClassNames[] = {MODEL_ELEMENT_TYPES(XMI_CLASS_NAME_, ~)};
#undef XMI_CLASS_NAME_
constexpr Cls classNamed(const char* name) {
  for (const ClassName& c : kClassNames)
    if (same(c.name, name)) return c.code;
  return C_None;
}

// The enumeration whose attribute is named so, or E_None.
#define XMI_ENUM_ATTRIBUTE_NAME_(attribute) #attribute
#define XMI_ENUM_ATTRIBUTE_(kind, doc, attribute, literals) MD_APPLY(XMI_ENUM_ATTRIBUTE_NAME_, attribute),
constexpr const char* kEnumAttributes[] = {"", MODEL_ENUMERATIONS(XMI_ENUM_ATTRIBUTE_)};
#undef XMI_ENUM_ATTRIBUTE_
#undef XMI_ENUM_ATTRIBUTE_NAME_
constexpr EnumType enumOfAttribute(const char* name) {
  for (int e = 1; e < E_Count; ++e)
    if (same(kEnumAttributes[e], name)) return EnumType(e);
  return E_None;
}

enum class Row : uint8_t { Attr, Derived, Ref, Multi, MultiRO, Other };

// The feature of a row: `type` the value type of an attribute, `target` the
// class name a link's elements are of.
constexpr FeatInfo feature(int id, const char* name, Cls owner, Row row, const char* type, const char* target) {
  FeatInfo fi{name, owner, Kind::Ignored, E_None, classNamed(target), true, false};
  if (owner < kFirstCls) return fi.declaring = C_None, fi.written = false, fi;
  for (const DialectForm& d : kDialectForms)
    if (d.feature == id) return fi.kind = d.kind, fi.written = d.written, fi;
  Cls t = fi.target;
  switch (row) {
    case Row::Attr:
      if (same(type, "STRING")) return fi.kind = Kind::Text, fi;
      if (same(type, "BOOL")) return fi.kind = Kind::Bool, fi;
      if (same(type, "INT") && (fi.enumType = enumOfAttribute(name)) != E_None) return fi.kind = Kind::Enum, fi;
      break;
    case Row::Derived: return fi.kind = Kind::Ignored, fi.written = false, fi;
    case Row::Ref:
      if (t >= kFirstCls) return fi.kind = Kind::Ref, fi;
      if (t == C_MultiplicityType) return fi.kind = Kind::Mult, fi;
      if (t == C_any) return fi.kind = Kind::Any, fi;
      if (t == C_TcNode) return fi.kind = Kind::TypeCode, fi;
      break;
    case Row::Multi:
      if (t >= kFirstCls) return fi.kind = Kind::Refs, fi;
      if (t == C_any) return fi.kind = Kind::Anys, fi;
      break;
    case Row::MultiRO: return fi.declaring = C_None, fi.written = false, fi;
    case Row::Other: break;
  }
  return fi.declaring = C_None, fi.written = false, fi.noForm = true, fi;
}

}  // namespace derivation

#define XMI_FEAT_ROW_(E, J, C, kind, ...) MODEL_ROW_SELECT(kind, MODEL_FEATURE_KINDS, XMI_FEAT_)(J, __VA_ARGS__)
#define XMI_FEAT_(J, f, row, type, target) \
  derivation::feature(repo::F_##J##_##f, #f, C_##J, derivation::Row::row, type, target),
#define XMI_FEAT_ATTR(J, f, fj, T) XMI_FEAT_(J, f, Attr, #T, "")
#define XMI_FEAT_DERIVED(J, f, fj, T) XMI_FEAT_(J, f, Derived, #T, "")
#define XMI_FEAT_CHAR_ATTR(J, f, fj) XMI_FEAT_(J, f, Other, "CHAR", "")
#define XMI_FEAT_REF(J, f, fj, target, opposite) XMI_FEAT_(J, f, Ref, "", #target)
#define XMI_FEAT_MULTI(J, f, fj, target, opposite) XMI_FEAT_(J, f, Multi, "", #target)
#define XMI_FEAT_MULTI_LOC(J, f, fj, target, opposite) XMI_FEAT_(J, f, Multi, "", #target)
#define XMI_FEAT_MULTI_RO(J, f, fj, target, opposite) XMI_FEAT_(J, f, MultiRO, "", #target)
#define XMI_FEAT_STRINGS(J, f, fj) XMI_FEAT_(J, f, Other, "STRING", "")
#define XMI_FEAT_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(XMI_FEAT_ROW_, ~, J, C)
// Indexed by Feat.
inline constexpr FeatInfo kFeats[F_Count] = {
    MODEL_ELEMENT_TYPES(XMI_FEAT_CLASS_, ~)
    {"labels", C_EnumerationType, Kind::Label, E_None, C_None, false, false},
    {"multiplicity", C_CollectionType, Kind::Mult, E_None, C_None, false, false},
};

struct ClsInfo {
  const char* name = nullptr;
  bool abstract = true;
  uint32_t ancestors = 0;      // bit (code - 30) of itself and every superclass
  std::vector<Feat> features;  // every feature it has
  // What the writer writes: as XML attributes the values (texts, booleans,
  // enumerations), then the links; then the child elements, contents last;
  // each group in the description's order.
  std::vector<Feat> written;
};

const ClsInfo* clsTable();  // indexed by code
// Inline: the reader asks it several times an element.
inline const ClsInfo& cls(int code) {
  static const ClsInfo* const table = clsTable();
  return table[code];
}
inline bool isModelCls(int code) { return code >= kFirstCls && code <= kLastCls; }
inline bool isReadCls(int code) { return code >= kFirstCls && code <= kLastReadCls; }
inline bool isA(int code, int of) {
  return isReadCls(code) && isReadCls(of) && (cls(code).ancestors >> (of - kFirstCls)) & 1u;
}
// The repository class an element of class `code` is created as: itself for
// the MOF 1.3 classes, DataType for the MOF 1.4 types, C_None for a
// StructureField (which is no element of its own).
inline Cls storedAs(Cls code) {
  if (code <= kLastCls) return code;
  return code == C_StructureField ? C_None : C_DataType;
}
// The class of that name (its local name in the Model namespace), or C_None.
Cls clsByName(std::string_view name);
// The feature of that name the class has, or F_Count.
Feat featByName(Cls c, std::string_view name);

// Enumeration literals in code order; -1 when not one of them.
int enumCode(EnumType t, std::string_view literal);
const char* enumLiteral(EnumType t, int code);  // nullptr when out of range

// TCKind numbers of the leaves written as XMI.CorbaTc<name>.
const char* primitiveTcName(int tkId);  // nullptr when not such a leaf
int primitiveTkId(std::string_view tcName);  // -1 when not one
// The TCKind of a MOF 1.4 PrimitiveType by its name (PrimitiveTypes and
// CorbaIdlTypes), -1 when not one of them.
int mof14PrimitiveTkId(std::string_view name);
// The TCKind of a PrimitiveType of another name that metamodels use (UML's
// UnlimitedNatural and Real, Java's and XML Schema's names, ...), case
// aside, and what that kind loses of its values (`loss` nullptr: nothing);
// -1 when the name is none of them.
int otherPrimitiveTkId(std::string_view name, const char*& loss);
// The xmi.type of an any holding a value of that TCKind ("long",
// "boolean", ...), nullptr for kinds an any does not hold as a scalar.
const char* anyTypeOfTkId(int tkId);

}  // namespace xmi

#endif
