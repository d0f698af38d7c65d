#include "xmi_access.hpp"

#include "model_interface.h"
#include "repository_support.h"
#include "xmi.hpp"

namespace xmi {

Text takeText(char* text) {
  Text t;
  if (text) {
    t.null = false;
    t.bytes = text;
    destructString(text);
  }
  return t;
}

Cls classOf(int h) {
  if (h <= 0 || !castToModelModelElement(h)) return C_None;
  if (castToModelNamespace(h)) {
    if (castToModelGeneralizableElement(h)) {
      if (castToModelPackage(h)) return C_Package;
      if (castToModelClass(h)) return C_Class;
      if (castToModelAssociation(h)) return C_Association;
      if (castToModelDataType(h)) return C_DataType;
      return C_None;
    }
    if (castToModelOperation(h)) return C_Operation;
    if (castToModelException(h)) return C_Exception;
    return C_None;
  }
  if (castToModelTypedElement(h)) {
    if (castToModelAttribute(h)) return C_Attribute;
    if (castToModelReference(h)) return C_Reference;
    if (castToModelAssociationEnd(h)) return C_AssociationEnd;
    if (castToModelParameter(h)) return C_Parameter;
    if (castToModelConstant(h)) return C_Constant;
    if (castToModelTypeAlias(h)) return C_TypeAlias;
    return C_None;
  }
  if (castToModelTag(h)) return C_Tag;
  if (castToModelImport(h)) return C_Import;
  if (castToModelConstraint(h)) return C_Constraint;
  return C_None;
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

Text getText(int h, Feat f) {
  switch (f) {
    case F_name: return takeText(ModelModelElement_get_name(h));
    case F_annotation: return takeText(ModelModelElement_get_annotation(h));
    case F_language: return takeText(ModelConstraint_get_language(h));
    case F_tagId: return takeText(ModelTag_get_tagId(h));
    default: return {};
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

int getInt(int h, Feat f) {
#define XMI_GET_SCALAR(F, C, name) \
  case F: return int(C##_get_##name(h));
  switch (f) {
    XMI_SCALARS(XMI_GET_SCALAR)
    default: return 0;
  }
#undef XMI_GET_SCALAR
}

void setInt(int h, Feat f, int value) {
#define XMI_SET_SCALAR(F, C, name) \
  case F: C##_set_##name(h, value); break;
  switch (f) {
    XMI_SCALARS(XMI_SET_SCALAR)
    default: break;
  }
#undef XMI_SET_SCALAR
}

int getRef(int h, Feat f) {
#define XMI_GET_SINGLE(F, C, name) \
  case F: return C##_get_##name(h);
  switch (f) {
    XMI_SINGLES(XMI_GET_SINGLE)
    default: return 0;
  }
#undef XMI_GET_SINGLE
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

int sizeOf(int h, Feat f) {
#define XMI_SIZE(F, C, name, how) \
  case F: return C##_size_##name(h);
  switch (f) {
    XMI_MULTIS(XMI_SIZE)
    default: return 0;
  }
#undef XMI_SIZE
}

int getAt(int h, Feat f, int index) {
#define XMI_GET_AT(F, C, name, how) \
  case F: return C##_get_##name##_loc(h, index);
  switch (f) {
    XMI_MULTIS(XMI_GET_AT)
    default: return 0;
  }
#undef XMI_GET_AT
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

NodeCls nodeClassOf(int h) {
  if (h <= 0 || !castToModelTcNode(h)) return N_None;
  if (castToModelPrimitiveNode(h)) return N_Primitive;
  if (castToModelAliasNode(h)) return N_Alias;
  if (castToModelEnumNode(h)) return N_Enum;
  if (castToModelStringNode(h)) return N_String;
  if (castToModelStructNode(h)) return N_Struct;
  if (castToModelSequenceNode(h)) return N_Sequence;
  if (castToModelIntegerNode(h)) return N_Integer;
  if (castToModelObjRefNode(h)) return N_ObjRef;
  return N_TcNode;
}

namespace {
Locking locking;
}  // namespace

void setLocking(Locking hooks) { locking = hooks; }

Locked::Locked() {
  if (locking.lock) locking.lock();
}

Locked::~Locked() {
  if (locking.unlock) locking.unlock();
}

}  // namespace xmi
