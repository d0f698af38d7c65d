// The MOF 1.3 Model as the interchange dialect sees it: its classes, their
// features, the XML forms of each, and the C functions that get and set them.
#ifndef XMI_MODEL_HPP
#define XMI_MODEL_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metamodel.hpp"

namespace xmi {

// Class codes are those of the class description (30 ModelElement .. 52 Class).
enum Cls : uint8_t {
  C_None = 0,
  C_ModelElement = 30, C_Tag, C_Constraint, C_Import, C_Feature, C_BehavioralFeature,
  C_Exception, C_Operation, C_StructuralFeature, C_Reference, C_Attribute, C_TypedElement,
  C_Constant, C_Parameter, C_AssociationEnd, C_TypeAlias, C_Namespace,
  C_GeneralizableElement, C_Package, C_Classifier, C_Association, C_DataType, C_Class,
  // Classes of the MOF 1.4 Model that a file may hold, read onto the MOF 1.3
  // Model (storedAs): the five types become DataTypes with a type code, a
  // StructureField becomes a member of its structure's code.
  C_PrimitiveType, C_EnumerationType, C_StructureType, C_CollectionType, C_AliasType,
  C_StructureField,
};
// The repository's Model classes; the reader knows them and the MOF 1.4 ones.
constexpr int kFirstCls = 30, kLastCls = 52, kLastReadCls = 58;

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

enum EnumType : uint8_t { E_None, E_Visibility, E_Scope, E_Aggregation, E_Direction, E_Evaluation };

// One feature of the Model.  Features of the same name declared in different
// classes (visibility, isChangeable, isDerived, multiplicity) are distinct.
enum Feat : uint8_t {
  F_name, F_annotation, F_constraints, F_requiredElements, F_qualifiedName, F_container,
  F_contents,
  F_isRoot, F_isLeaf, F_isAbstract, F_visibilityGE, F_supertypes,
  F_isSingleton, F_isDerivedAssoc, F_typeCode,
  F_isNavigable, F_aggregation, F_isChangeableEnd, F_multiplicityEnd,
  F_scope, F_visibilityFeature, F_isChangeableSF, F_multiplicitySF, F_isDerivedAttr,
  F_referencedEnd, F_exposedEnd, F_type, F_isQuery, F_exceptions,
  F_direction, F_multiplicityParam, F_value,
  F_visibilityImport, F_isClustered, F_importedNamespace,
  F_language, F_evaluationPolicy, F_constrainedElements, F_expression,
  F_tagId, F_elements, F_values,
  // Features of the MOF 1.4 classes only (no repository feature).
  F_labels, F_multiplicityColl,
  F_Count
};

// The dialect's view of a feature: its XML name, the class whose name
// prefixes its feature elements, its kind in the file, and the repository's
// feature it is (repo::F_<class>_<feature>; -1 for the MOF 1.4 ones).
struct FeatInfo {
  const char* name;
  Cls declaring;
  Kind kind;
  EnumType enumType;  // Enum
  Cls target;         // Ref, Refs
  int repo;
};

extern const FeatInfo kFeats[F_Count];

struct ClsInfo {
  const char* name = nullptr;
  bool abstract = true;
  uint32_t ancestors = 0;      // bit (code - 30) of itself and every superclass
  std::vector<Feat> features;  // every feature it has
  std::vector<Feat> written;   // what the writer writes, attributes then children
};

const ClsInfo& cls(int code);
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

}  // namespace xmi

#endif
