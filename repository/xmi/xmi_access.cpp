#include "xmi_access.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "model_interface.h"
#include "xmi.hpp"

namespace xmi {

Cls classOf(const Object* o) {
  if (!o) return C_None;
  int code = repo::store().mm.classes[o->cls].code;
  return isModelCls(code) && !cls(code).abstract ? Cls(code) : C_None;
}

NodeCls nodeClassOf(const Object* o) {
  if (!o) return N_None;
  switch (o->cls) {
    case repo::K_TcNode: return N_TcNode;
    case repo::K_PrimitiveNode: return N_Primitive;
    case repo::K_StringNode: return N_String;
    case repo::K_IntegerNode: return N_Integer;
    case repo::K_SequenceNode: return N_Sequence;
    case repo::K_AliasNode: return N_Alias;
    case repo::K_ObjRefNode: return N_ObjRef;
    case repo::K_StructNode: return N_Struct;
    case repo::K_EnumNode: return N_Enum;
    default: return N_None;
  }
}

// Found by each feature's declaring class and name.
const std::array<int, F_Count> kRepoFeature = [] {
  std::array<int, F_Count> ids{};
  const repo::Metamodel& mm = repo::metamodel();
  for (int f = 0; f < F_Count; ++f) {
    ids[f] = -1;
    if (!isModelCls(kFeats[f].declaring)) continue;  // a feature of the MOF 1.4 classes only
    ids[f] = mm.featureNamed(kFeats[f].declaring - repo::kFirstCode, kFeats[f].name);
    if (ids[f] < 0) {  // the two descriptions of the Model disagree: nothing read or written would be right
      std::fprintf(stderr, "model repository: no feature %s.%s\n", cls(kFeats[f].declaring).name, kFeats[f].name);
      std::abort();
    }
  }
  return ids;
}();

Handles items(const Object* o, int f) {
  const repo::Collection* c = repo::store().featureCollection(o, f);
  return c ? Handles{c->items.data(), c->items.size()} : Handles{};
}

const std::vector<std::string>* strings(const Object* o, int f) {
  return repo::store().strings(const_cast<Object*>(o), f, false);
}

int newElement(Cls c, int extent) {
  switch (c) {
    case C_Tag: return initModelTag(extent);
    case C_Constraint: return initModelConstraint(extent);
    case C_Import: return initModelImport(extent);
    case C_Exception: return initModelException(extent);
    case C_Operation: return initModelOperation(extent);
    case C_Reference: return initModelReference(extent);
    case C_Attribute: return initModelAttribute(extent);
    case C_Constant: return initModelConstant(extent);
    case C_Parameter: return initModelParameter(extent);
    case C_AssociationEnd: return initModelAssociationEnd(extent);
    case C_TypeAlias: return initModelTypeAlias(extent);
    case C_Package: return initModelPackage(extent);
    case C_Association: return initModelAssociation(extent);
    case C_DataType: return initModelDataType(extent);
    case C_Class: return initModelClass(extent);
    default: return 0;
  }
}

void setText(int h, Feat f, const char* value) {
  switch (f) {
    case F_name: ModelModelElement_set_name(h, value); break;
    case F_annotation: ModelModelElement_set_annotation(h, value); break;
    case F_language: ModelConstraint_set_language(h, value); break;
    case F_tagId: ModelTag_set_tagId(h, value); break;
    default: break;
  }
}

// One line per scalar feature: its getter and setter.
#define XMI_SCALARS(X)                                           \
  X(F_isRoot, ModelGeneralizableElement, isRoot)                 \
  X(F_isLeaf, ModelGeneralizableElement, isLeaf)                 \
  X(F_isAbstract, ModelGeneralizableElement, isAbstract)         \
  X(F_visibilityGE, ModelGeneralizableElement, visibility)       \
  X(F_isSingleton, ModelClass, isSingleton)                      \
  X(F_isDerivedAssoc, ModelAssociation, isDerived)               \
  X(F_isNavigable, ModelAssociationEnd, isNavigable)             \
  X(F_aggregation, ModelAssociationEnd, aggregation)             \
  X(F_isChangeableEnd, ModelAssociationEnd, isChangeable)        \
  X(F_scope, ModelFeature, scope)                                \
  X(F_visibilityFeature, ModelFeature, visibility)               \
  X(F_isChangeableSF, ModelStructuralFeature, isChangeable)      \
  X(F_isDerivedAttr, ModelAttribute, isDerived)                  \
  X(F_isQuery, ModelOperation, isQuery)                          \
  X(F_direction, ModelParameter, direction)                      \
  X(F_visibilityImport, ModelImport, visibility)                 \
  X(F_isClustered, ModelImport, isClustered)                     \
  X(F_evaluationPolicy, ModelConstraint, evaluationPolicy)

#define XMI_SINGLES(X)                                           \
  X(F_typeCode, ModelDataType, typeCode)                         \
  X(F_multiplicityEnd, ModelAssociationEnd, multiplicity)        \
  X(F_multiplicitySF, ModelStructuralFeature, multiplicity)      \
  X(F_multiplicityParam, ModelParameter, multiplicity)           \
  X(F_referencedEnd, ModelReference, referencedEnd)              \
  X(F_exposedEnd, ModelReference, exposedEnd)                    \
  X(F_type, ModelTypedElement, type)                             \
  X(F_value, ModelConstant, value)                               \
  X(F_importedNamespace, ModelImport, importedNamespace)         \
  X(F_expression, ModelConstraint, expression)                   \
  X(F_container, ModelModelElement, container)

// Multi-valued features; `LOC` those whose add takes a location.
#define XMI_MULTIS(X)                                            \
  X(F_contents, ModelNamespace, contents, LOC)                   \
  X(F_supertypes, ModelGeneralizableElement, supertypes, LOC)    \
  X(F_exceptions, ModelOperation, exceptions, LOC)               \
  X(F_constraints, ModelModelElement, constraints, END)          \
  X(F_requiredElements, ModelModelElement, requiredElements, END) \
  X(F_constrainedElements, ModelConstraint, constrainedElements, END) \
  X(F_elements, ModelTag, elements, END)                         \
  X(F_values, ModelTag, values, END)

void setInt(int h, Feat f, int value) {
#define XMI_SET_SCALAR(F, C, name) \
  case F: C##_set_##name(h, value); break;
  switch (f) {
    XMI_SCALARS(XMI_SET_SCALAR)
    default: break;
  }
#undef XMI_SET_SCALAR
}

void setRef(int h, Feat f, int target) {
#define XMI_SET_SINGLE(F, C, name) \
  case F: C##_set_##name(h, target); break;
  switch (f) {
    XMI_SINGLES(XMI_SET_SINGLE)
    default: break;
  }
#undef XMI_SET_SINGLE
}

#define XMI_ADD_LOC(C, name) C##_add_##name(h, target, -1)
#define XMI_ADD_END(C, name) C##_add_##name(h, target)
void append(int h, Feat f, int target) {
#define XMI_APPEND(F, C, name, how) \
  case F: XMI_ADD_##how(C, name); break;
  switch (f) {
    XMI_MULTIS(XMI_APPEND)
    default: break;
  }
#undef XMI_APPEND
}

}  // namespace xmi
