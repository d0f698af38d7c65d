#include "xmi_model.hpp"

#include <array>
#include <iterator>
#include <utility>

#include "model_shapes.h"

namespace xmi {

const FeatInfo kFeats[F_Count] = {
    {"name", C_ModelElement, Kind::Text, E_None, C_None, repo::F_ModelElement_name},
    {"annotation", C_ModelElement, Kind::Text, E_None, C_None, repo::F_ModelElement_annotation},
    {"constraints", C_ModelElement, Kind::Refs, E_None, C_Constraint, repo::F_ModelElement_constraints},
    // Derived in MOF 1.3; ours is written in the extension only.
    {"requiredElements", C_ModelElement, Kind::Ignored, E_None, C_ModelElement, repo::F_ModelElement_requiredElements},
    {"qualifiedName", C_ModelElement, Kind::Ignored, E_None, C_None, repo::F_ModelElement_qualifiedName},
    {"container", C_ModelElement, Kind::Ignored, E_None, C_None, repo::F_ModelElement_container},
    {"contents", C_Namespace, Kind::Contents, E_None, C_ModelElement, repo::F_Namespace_contents},
    {"isRoot", C_GeneralizableElement, Kind::Bool, E_None, C_None, repo::F_GeneralizableElement_isRoot},
    {"isLeaf", C_GeneralizableElement, Kind::Bool, E_None, C_None, repo::F_GeneralizableElement_isLeaf},
    {"isAbstract", C_GeneralizableElement, Kind::Bool, E_None, C_None, repo::F_GeneralizableElement_isAbstract},
    {"visibility", C_GeneralizableElement, Kind::Enum, E_Visibility, C_None, repo::F_GeneralizableElement_visibility},
    {"supertypes", C_GeneralizableElement, Kind::Refs, E_None, C_GeneralizableElement, repo::F_GeneralizableElement_supertypes},
    {"isSingleton", C_Class, Kind::Bool, E_None, C_None, repo::F_Class_isSingleton},
    {"isDerived", C_Association, Kind::Bool, E_None, C_None, repo::F_Association_isDerived},
    {"typeCode", C_DataType, Kind::TypeCode, E_None, C_None, repo::F_DataType_typeCode},
    {"isNavigable", C_AssociationEnd, Kind::Bool, E_None, C_None, repo::F_AssociationEnd_isNavigable},
    {"aggregation", C_AssociationEnd, Kind::Enum, E_Aggregation, C_None, repo::F_AssociationEnd_aggregation},
    {"isChangeable", C_AssociationEnd, Kind::Bool, E_None, C_None, repo::F_AssociationEnd_isChangeable},
    {"multiplicity", C_AssociationEnd, Kind::Mult, E_None, C_None, repo::F_AssociationEnd_multiplicity},
    {"scope", C_Feature, Kind::Enum, E_Scope, C_None, repo::F_Feature_scope},
    {"visibility", C_Feature, Kind::Enum, E_Visibility, C_None, repo::F_Feature_visibility},
    {"isChangeable", C_StructuralFeature, Kind::Bool, E_None, C_None, repo::F_StructuralFeature_isChangeable},
    {"multiplicity", C_StructuralFeature, Kind::Mult, E_None, C_None, repo::F_StructuralFeature_multiplicity},
    {"isDerived", C_Attribute, Kind::Bool, E_None, C_None, repo::F_Attribute_isDerived},
    {"referencedEnd", C_Reference, Kind::Ref, E_None, C_AssociationEnd, repo::F_Reference_referencedEnd},
    {"exposedEnd", C_Reference, Kind::Ref, E_None, C_AssociationEnd, repo::F_Reference_exposedEnd},
    {"type", C_TypedElement, Kind::Ref, E_None, C_Classifier, repo::F_TypedElement_type},
    {"isQuery", C_Operation, Kind::Bool, E_None, C_None, repo::F_Operation_isQuery},
    {"exceptions", C_Operation, Kind::Refs, E_None, C_Exception, repo::F_Operation_exceptions},
    {"direction", C_Parameter, Kind::Enum, E_Direction, C_None, repo::F_Parameter_direction},
    {"multiplicity", C_Parameter, Kind::Mult, E_None, C_None, repo::F_Parameter_multiplicity},
    {"value", C_Constant, Kind::Any, E_None, C_None, repo::F_Constant_value},
    {"visibility", C_Import, Kind::Enum, E_Visibility, C_None, repo::F_Import_visibility},
    {"isClustered", C_Import, Kind::Bool, E_None, C_None, repo::F_Import_isClustered},
    {"importedNamespace", C_Import, Kind::Ref, E_None, C_Namespace, repo::F_Import_importedNamespace},
    {"language", C_Constraint, Kind::Text, E_None, C_None, repo::F_Constraint_language},
    {"evaluationPolicy", C_Constraint, Kind::Enum, E_Evaluation, C_None, repo::F_Constraint_evaluationPolicy},
    {"constrainedElements", C_Constraint, Kind::Refs, E_None, C_ModelElement, repo::F_Constraint_constrainedElements},
    {"expression", C_Constraint, Kind::Any, E_None, C_None, repo::F_Constraint_expression},
    {"tagId", C_Tag, Kind::Text, E_None, C_None, repo::F_Tag_tagId},
    {"elements", C_Tag, Kind::Refs, E_None, C_ModelElement, repo::F_Tag_elements},
    {"values", C_Tag, Kind::Anys, E_None, C_None, repo::F_Tag_values},
    {"labels", C_EnumerationType, Kind::Label, E_None, C_None, -1},
    {"multiplicity", C_CollectionType, Kind::Mult, E_None, C_None, -1},
};

namespace {

// The repository's Model classes as the dialect writes them: the XML name
// and what each writes, attributes then children, in order.  Whether a
// class is abstract and what it specializes is the repository's.
struct ClsRow {
  Cls code;
  const char* name;
  std::vector<Feat> written;
};

const std::vector<ClsRow>& rows() {
  static const std::vector<ClsRow> table = {
      {C_ModelElement, "ModelElement", {}},
      {C_Tag, "Tag", {F_name, F_annotation, F_tagId, F_elements, F_values}},
      {C_Constraint, "Constraint", {F_name, F_annotation, F_language, F_evaluationPolicy, F_constrainedElements, F_expression}},
      {C_Import, "Import", {F_name, F_annotation, F_visibilityImport, F_isClustered, F_importedNamespace}},
      {C_Feature, "Feature", {}},
      {C_BehavioralFeature, "BehavioralFeature", {}},
      {C_Exception, "Exception", {F_name, F_annotation, F_scope, F_visibilityFeature, F_contents}},
      {C_Operation, "Operation", {F_name, F_annotation, F_scope, F_visibilityFeature, F_isQuery, F_exceptions, F_contents}},
      {C_StructuralFeature, "StructuralFeature", {}},
      {C_Reference, "Reference", {F_name, F_annotation, F_scope, F_visibilityFeature, F_isChangeableSF, F_type, F_referencedEnd, F_multiplicitySF}},
      {C_Attribute, "Attribute", {F_name, F_annotation, F_scope, F_visibilityFeature, F_isChangeableSF, F_isDerivedAttr, F_type, F_multiplicitySF}},
      {C_TypedElement, "TypedElement", {}},
      {C_Constant, "Constant", {F_name, F_annotation, F_type, F_value}},
      {C_Parameter, "Parameter", {F_name, F_annotation, F_direction, F_type, F_multiplicityParam}},
      {C_AssociationEnd, "AssociationEnd", {F_name, F_annotation, F_isNavigable, F_aggregation, F_isChangeableEnd, F_type, F_multiplicityEnd}},
      {C_TypeAlias, "TypeAlias", {F_name, F_annotation, F_type}},
      {C_Namespace, "Namespace", {}},
      {C_GeneralizableElement, "GeneralizableElement", {}},
      {C_Package, "Package", {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_supertypes, F_contents}},
      {C_Classifier, "Classifier", {}},
      {C_Association, "Association", {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_isDerivedAssoc, F_supertypes, F_contents}},
      {C_DataType, "DataType", {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_supertypes, F_typeCode, F_contents}},
      {C_Class, "Class", {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_isSingleton, F_supertypes, F_contents}},
  };
  return table;
}

// The MOF 1.4 classes the reader knows besides, with their superclasses:
// read only, never written.
struct Mof14Row {
  Cls code;
  const char* name;
  std::array<Cls, 2> supers;
};
const Mof14Row kMof14Rows[] = {
    {C_PrimitiveType, "PrimitiveType", {C_DataType, C_None}},
    {C_EnumerationType, "EnumerationType", {C_DataType, C_None}},
    {C_StructureType, "StructureType", {C_DataType, C_None}},
    {C_CollectionType, "CollectionType", {C_DataType, C_TypedElement}},
    {C_AliasType, "AliasType", {C_DataType, C_TypedElement}},
    {C_StructureField, "StructureField", {C_TypedElement, C_None}},
};

struct Classes {
  ClsInfo byCode[kLastReadCls + 1];
  // For the lookups by name: names with their lengths, compared without
  // strlen.
  std::vector<std::pair<std::string_view, Cls>> named;
  std::vector<std::pair<std::string_view, Feat>> featuresNamed[kLastReadCls + 1];
  Classes() {
    const repo::Metamodel& mm = repo::metamodel();
    for (const ClsRow& row : rows()) {
      ClsInfo& info = byCode[row.code];
      int id = row.code - repo::kFirstCode;
      info.name = row.name;
      info.abstract = mm.classes[id].abstract;
      info.written = row.written;
      for (int c = kFirstCls; c <= kLastCls; ++c)
        if (mm.isA(id, c - repo::kFirstCode)) info.ancestors |= 1u << (c - kFirstCls);
      named.emplace_back(row.name, row.code);
    }
    for (const Mof14Row& row : kMof14Rows) {  // their superclasses come before them
      ClsInfo& info = byCode[row.code];
      info.name = row.name;
      info.abstract = false;
      info.ancestors = 1u << (row.code - kFirstCls);
      for (Cls s : row.supers)
        if (s != C_None) info.ancestors |= byCode[s].ancestors;
      named.emplace_back(row.name, row.code);
    }
    for (int c = kFirstCls; c <= kLastReadCls; ++c) {
      for (int f = 0; f < F_Count; ++f)
        if (isA(c, kFeats[f].declaring)) byCode[c].features.push_back(Feat(f));
      for (Feat f : byCode[c].features) featuresNamed[c].emplace_back(kFeats[f].name, f);
    }
  }
  bool isA(int code, int of) const { return (byCode[code].ancestors >> (of - kFirstCls)) & 1u; }
};

const Classes& classes() {
  static const Classes instance;
  return instance;
}

// The literals of each enumeration, from the description.
#define XMI_NAME_(literal) #literal
#define XMI_NAMES_(...) MD_LIST(XMI_NAME_, __VA_ARGS__)
#define XMI_LITERALS_(kind, doc, attribute, literals) const char* const k##kind[] = {MD_APPLY(XMI_NAMES_, literals)};
MODEL_ENUMERATIONS(XMI_LITERALS_)
#undef XMI_LITERALS_
#undef XMI_NAMES_
#undef XMI_NAME_

struct Literals {
  const char* const* names;
  int count;
};

Literals literals(EnumType t) {
  switch (t) {
    case E_Visibility: return {kVisibilityKind, int(std::size(kVisibilityKind))};
    case E_Scope: return {kScopeKind, int(std::size(kScopeKind))};
    case E_Aggregation: return {kAggregationKind, int(std::size(kAggregationKind))};
    case E_Direction: return {kDirectionKind, int(std::size(kDirectionKind))};
    case E_Evaluation: return {kEvaluationKind, int(std::size(kEvaluationKind))};
    default: return {nullptr, 0};
  }
}

struct Primitive {
  int tkId;
  const char* name;
};
const Primitive kPrimitives[] = {
    {0, "Null"},      {1, "Void"},       {2, "Short"},    {3, "Long"},      {4, "Ushort"},
    {5, "Ulong"},     {6, "Float"},      {7, "Double"},   {8, "Boolean"},   {9, "Char"},
    {10, "Octet"},    {11, "Any"},       {12, "TypeCode"}, {13, "Principal"}, {23, "LongLong"},
    {24, "UlongLong"}, {25, "LongDouble"}, {26, "Wchar"},
};

const Primitive kMof14Primitives[] = {
    {8, "Boolean"},        {3, "Integer"},         {23, "Long"},
    {6, "Float"},          {7, "Double"},          {27, "String"},
    {10, "CorbaOctet"},    {2, "CorbaShort"},      {4, "CorbaUnsignedShort"},
    {5, "CorbaUnsignedLong"}, {24, "CorbaUnsignedLongLong"}, {25, "CorbaLongDouble"},
    {18, "CorbaString"},   {9, "CorbaChar"},       {26, "CorbaWChar"},
};

}  // namespace

int mof14PrimitiveTkId(std::string_view name) {
  for (const Primitive& p : kMof14Primitives)
    if (name == p.name) return p.tkId;
  return -1;
}

const ClsInfo& cls(int code) { return classes().byCode[code]; }

Cls clsByName(std::string_view name) {
  for (const auto& [n, code] : classes().named)
    if (n == name) return code;
  return C_None;
}

Feat featByName(Cls c, std::string_view name) {
  for (const auto& [n, f] : classes().featuresNamed[c])
    if (n == name) return f;
  return F_Count;
}

int enumCode(EnumType t, std::string_view literal) {
  Literals l = literals(t);
  for (int i = 0; i < l.count; ++i)
    if (literal == l.names[i]) return i;
  return -1;
}

const char* enumLiteral(EnumType t, int code) {
  Literals l = literals(t);
  return code >= 0 && code < l.count ? l.names[code] : nullptr;
}

const char* primitiveTcName(int tkId) {
  for (const Primitive& p : kPrimitives)
    if (p.tkId == tkId) return p.name;
  return nullptr;
}

int primitiveTkId(std::string_view tcName) {
  for (const Primitive& p : kPrimitives)
    if (tcName == p.name) return p.tkId;
  return -1;
}

}  // namespace xmi
