#include "xmi_model.hpp"

#include <array>
#include <utility>

namespace xmi {

const FeatInfo kFeats[F_Count] = {
    {"name", C_ModelElement, Kind::Text, E_None, C_None},
    {"annotation", C_ModelElement, Kind::Text, E_None, C_None},
    {"constraints", C_ModelElement, Kind::Refs, E_None, C_Constraint},
    // Derived in MOF 1.3; ours is written in the extension only.
    {"requiredElements", C_ModelElement, Kind::Ignored, E_None, C_ModelElement},
    {"qualifiedName", C_ModelElement, Kind::Ignored, E_None, C_None},
    {"container", C_ModelElement, Kind::Ignored, E_None, C_None},
    {"contents", C_Namespace, Kind::Contents, E_None, C_ModelElement},
    {"isRoot", C_GeneralizableElement, Kind::Bool, E_None, C_None},
    {"isLeaf", C_GeneralizableElement, Kind::Bool, E_None, C_None},
    {"isAbstract", C_GeneralizableElement, Kind::Bool, E_None, C_None},
    {"visibility", C_GeneralizableElement, Kind::Enum, E_Visibility, C_None},
    {"supertypes", C_GeneralizableElement, Kind::Refs, E_None, C_GeneralizableElement},
    {"isSingleton", C_Class, Kind::Bool, E_None, C_None},
    {"isDerived", C_Association, Kind::Bool, E_None, C_None},
    {"typeCode", C_DataType, Kind::TypeCode, E_None, C_None},
    {"isNavigable", C_AssociationEnd, Kind::Bool, E_None, C_None},
    {"aggregation", C_AssociationEnd, Kind::Enum, E_Aggregation, C_None},
    {"isChangeable", C_AssociationEnd, Kind::Bool, E_None, C_None},
    {"multiplicity", C_AssociationEnd, Kind::Mult, E_None, C_None},
    {"scope", C_Feature, Kind::Enum, E_Scope, C_None},
    {"visibility", C_Feature, Kind::Enum, E_Visibility, C_None},
    {"isChangeable", C_StructuralFeature, Kind::Bool, E_None, C_None},
    {"multiplicity", C_StructuralFeature, Kind::Mult, E_None, C_None},
    {"isDerived", C_Attribute, Kind::Bool, E_None, C_None},
    {"referencedEnd", C_Reference, Kind::Ref, E_None, C_AssociationEnd},
    {"exposedEnd", C_Reference, Kind::Ref, E_None, C_AssociationEnd},
    {"type", C_TypedElement, Kind::Ref, E_None, C_Classifier},
    {"isQuery", C_Operation, Kind::Bool, E_None, C_None},
    {"exceptions", C_Operation, Kind::Refs, E_None, C_Exception},
    {"direction", C_Parameter, Kind::Enum, E_Direction, C_None},
    {"multiplicity", C_Parameter, Kind::Mult, E_None, C_None},
    {"value", C_Constant, Kind::Any, E_None, C_None},
    {"visibility", C_Import, Kind::Enum, E_Visibility, C_None},
    {"isClustered", C_Import, Kind::Bool, E_None, C_None},
    {"importedNamespace", C_Import, Kind::Ref, E_None, C_Namespace},
    {"language", C_Constraint, Kind::Text, E_None, C_None},
    {"evaluationPolicy", C_Constraint, Kind::Enum, E_Evaluation, C_None},
    {"constrainedElements", C_Constraint, Kind::Refs, E_None, C_ModelElement},
    {"expression", C_Constraint, Kind::Any, E_None, C_None},
    {"tagId", C_Tag, Kind::Text, E_None, C_None},
    {"elements", C_Tag, Kind::Refs, E_None, C_ModelElement},
    {"values", C_Tag, Kind::Anys, E_None, C_None},
    {"labels", C_EnumerationType, Kind::Label, E_None, C_None},
    {"multiplicity", C_CollectionType, Kind::Mult, E_None, C_None},
};

namespace {

struct ClsRow {
  Cls code;
  const char* name;
  bool abstract;
  std::array<Cls, 2> supers;
  std::vector<Feat> written;
};

const std::vector<ClsRow>& rows() {
  static const std::vector<ClsRow> table = {
      {C_ModelElement, "ModelElement", true, {C_None, C_None}, {}},
      {C_Tag, "Tag", false, {C_ModelElement, C_None},
       {F_name, F_annotation, F_tagId, F_elements, F_values}},
      {C_Constraint, "Constraint", false, {C_ModelElement, C_None},
       {F_name, F_annotation, F_language, F_evaluationPolicy, F_constrainedElements, F_expression}},
      {C_Import, "Import", false, {C_ModelElement, C_None},
       {F_name, F_annotation, F_visibilityImport, F_isClustered, F_importedNamespace}},
      {C_Feature, "Feature", true, {C_ModelElement, C_None}, {}},
      {C_BehavioralFeature, "BehavioralFeature", true, {C_Feature, C_Namespace}, {}},
      {C_Exception, "Exception", false, {C_BehavioralFeature, C_None},
       {F_name, F_annotation, F_scope, F_visibilityFeature, F_contents}},
      {C_Operation, "Operation", false, {C_BehavioralFeature, C_None},
       {F_name, F_annotation, F_scope, F_visibilityFeature, F_isQuery, F_exceptions, F_contents}},
      {C_StructuralFeature, "StructuralFeature", true, {C_Feature, C_TypedElement}, {}},
      {C_Reference, "Reference", false, {C_StructuralFeature, C_None},
       {F_name, F_annotation, F_scope, F_visibilityFeature, F_isChangeableSF, F_type,
        F_referencedEnd, F_multiplicitySF}},
      {C_Attribute, "Attribute", false, {C_StructuralFeature, C_None},
       {F_name, F_annotation, F_scope, F_visibilityFeature, F_isChangeableSF, F_isDerivedAttr,
        F_type, F_multiplicitySF}},
      {C_TypedElement, "TypedElement", true, {C_ModelElement, C_None}, {}},
      {C_Constant, "Constant", false, {C_TypedElement, C_None},
       {F_name, F_annotation, F_type, F_value}},
      {C_Parameter, "Parameter", false, {C_TypedElement, C_None},
       {F_name, F_annotation, F_direction, F_type, F_multiplicityParam}},
      {C_AssociationEnd, "AssociationEnd", false, {C_TypedElement, C_None},
       {F_name, F_annotation, F_isNavigable, F_aggregation, F_isChangeableEnd, F_type,
        F_multiplicityEnd}},
      {C_TypeAlias, "TypeAlias", false, {C_TypedElement, C_None}, {F_name, F_annotation, F_type}},
      {C_Namespace, "Namespace", true, {C_ModelElement, C_None}, {}},
      {C_GeneralizableElement, "GeneralizableElement", true, {C_Namespace, C_None}, {}},
      {C_Package, "Package", false, {C_GeneralizableElement, C_None},
       {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_supertypes,
        F_contents}},
      {C_Classifier, "Classifier", true, {C_GeneralizableElement, C_None}, {}},
      {C_Association, "Association", false, {C_Classifier, C_None},
       {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_isDerivedAssoc,
        F_supertypes, F_contents}},
      {C_DataType, "DataType", false, {C_Classifier, C_None},
       {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_supertypes,
        F_typeCode, F_contents}},
      {C_Class, "Class", false, {C_Classifier, C_None},
       {F_name, F_annotation, F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_isSingleton,
        F_supertypes, F_contents}},
      // MOF 1.4: read only, never written.
      {C_PrimitiveType, "PrimitiveType", false, {C_DataType, C_None}, {}},
      {C_EnumerationType, "EnumerationType", false, {C_DataType, C_None}, {}},
      {C_StructureType, "StructureType", false, {C_DataType, C_None}, {}},
      {C_CollectionType, "CollectionType", false, {C_DataType, C_TypedElement}, {}},
      {C_AliasType, "AliasType", false, {C_DataType, C_TypedElement}, {}},
      {C_StructureField, "StructureField", false, {C_TypedElement, C_None}, {}},
  };
  return table;
}

struct Classes {
  ClsInfo byCode[kLastReadCls + 1];
  // For the lookups by name: names with their lengths, compared without
  // strlen.
  std::vector<std::pair<std::string_view, Cls>> named;
  std::vector<std::pair<std::string_view, Feat>> featuresNamed[kLastReadCls + 1];
  Classes() {
    for (const ClsRow& row : rows()) {
      ClsInfo& info = byCode[row.code];
      info.name = row.name;
      info.abstract = row.abstract;
      info.written = row.written;
    }
    // Superclasses may come later in the table: repeat until nothing changes.
    for (const ClsRow& row : rows()) byCode[row.code].ancestors = 1u << (row.code - kFirstCls);
    for (bool changed = true; changed;) {
      changed = false;
      for (const ClsRow& row : rows())
        for (Cls s : row.supers) {
          if (s == C_None) continue;
          uint32_t merged = byCode[row.code].ancestors | byCode[s].ancestors;
          if (merged != byCode[row.code].ancestors) {
            byCode[row.code].ancestors = merged;
            changed = true;
          }
        }
    }
    for (const ClsRow& row : rows())
      for (int f = 0; f < F_Count; ++f)
        if (isA(row.code, kFeats[f].declaring)) byCode[row.code].features.push_back(Feat(f));
    for (const ClsRow& row : rows()) {
      named.emplace_back(row.name, row.code);
      for (Feat f : byCode[row.code].features) featuresNamed[row.code].emplace_back(kFeats[f].name, f);
    }
  }
  bool isA(int code, int of) const { return (byCode[code].ancestors >> (of - kFirstCls)) & 1u; }
};

const Classes& classes() {
  static const Classes instance;
  return instance;
}

const char* const kVisibility[] = {"public_vis", "protected_vis", "private_vis"};
const char* const kScope[] = {"instance_level", "classifier_level"};
const char* const kAggregation[] = {"none", "shared", "composite"};
const char* const kDirection[] = {"in_dir", "out_dir", "inout_dir", "return_dir"};
const char* const kEvaluation[] = {"immediate", "deferred"};

struct Literals {
  const char* const* names;
  int count;
};

Literals literals(EnumType t) {
  switch (t) {
    case E_Visibility: return {kVisibility, 3};
    case E_Scope: return {kScope, 2};
    case E_Aggregation: return {kAggregation, 3};
    case E_Direction: return {kDirection, 4};
    case E_Evaluation: return {kEvaluation, 2};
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
