/*
 * The description of the 42 classes of com.orvo.Model: the one place where
 * classes, features, construct lists and operations are written down.
 *
 * Everything else is expanded from these tables: the JNI entry points of
 * libModel_java, the C declarations of the model interface library, the
 * recording double of the tests, the Java classes and the repository's
 * metamodel.  Adding a feature is adding one row.
 *
 * Three tables, and beside them (at the end) the enumerations and what
 * the tables alone do not say: which attribute a construct parameter sets
 * (MODEL_CONSTRUCT_ALIASES), what an operation's int parameters and result
 * are (MODEL_OPERATION_TYPES), which int attributes hold a flag
 * (MODEL_INT_FLAGS), the Java builders' defaults (MODEL_BUILDER_DEFAULTS).
 * The three tables:
 *
 *   MODEL_ELEMENT_TYPES(X, ctx)
 *     one row per element class:
 *       X(ctx, JavaName, CName, code, abstract|concrete, (supertypes...))
 *     `ctx` is passed through untouched, so that a row macro can carry
 *     context of its own (see MD_APPLY in model_shapes.h).
 *     Supertypes are Java names; `none` for a root.
 *
 *   MODEL_<JavaName>(X, E, J, C)
 *     the rows of one element class, each  X(E, J, C, KIND, ...):
 *       ATTR,       f, f_jni, TYPE                 plain attribute: get, set
 *       DERIVED,    f, f_jni, TYPE                 computed attribute: get
 *       CHAR_ATTR,  f, f_jni                       char attribute (crosses as UTF-8)
 *       REF,        f, f_jni, Target, opposite     single value held as a handle:
 *                                                  get, set, isNull, flush
 *       MULTI,      f, f_jni, Target, opposite     changeable, add without location
 *       MULTI_LOC,  f, f_jni, Target, opposite     changeable, add with a location
 *       MULTI_RO,   f, f_jni, Target, opposite     read-only end of a link
 *       STRINGS,    f, f_jni                       multi-valued Strings, one at a time
 *       FIND,       kind, TYPE                     find_<kind> by attribute value
 *       FIND_CHAR                                  find_char (crosses as UTF-8)
 *       FIND_NAME                                  find_name
 *       CONSTRUCT,  params...                      construct with these parameters
 *       OP,         RESULT, name, params...        an operation of the model
 *     `f_jni` is the feature name as it appears in the exported symbol, every
 *     `_` written `_1`; for almost every feature it is the name itself.
 *     TYPE is one of INT, BOOL, STRING, REAL; a parameter is TYPE(name) or
 *     CHAR(name).  `Target` names the class of the elements (or Int for a
 *     plain int that can be empty, Collection for a collection handle);
 *     `opposite` names the feature at the other end of the link, or none.
 *     cast, init, duplicate and find_all exist for every class and are not
 *     written here (see SHAPE_LIFECYCLE).
 *
 *   MODEL_COLLECTION_METHODS(X)
 *     one row per native method of ModelSet, ModelArray and ModelList:
 *       X(JavaClass, method, method_jni, c_prefix, c_suffix,
 *         (Java parameters), (C parameters))
 *     The C function for element type C is c_prefix ## C ## c_suffix.
 *     IGNORED(name) is a Java slot that is never read, CODE(name) the element
 *     type code that selects the C function; neither is forwarded.
 */
#ifndef MODEL_DESCRIPTION_H
#define MODEL_DESCRIPTION_H

#define MODEL_ELEMENT_TYPES(X, ctx) \
  X(ctx, any,                  Modelany,                  14, concrete, (none)) \
  X(ctx, ValueType,            ModelValueType,            15, concrete, (none)) \
  X(ctx, ViolationType,        ModelViolationType,        16, concrete, (none)) \
  X(ctx, MultiplicityType,     ModelMultiplicityType,     17, concrete, (none)) \
  X(ctx, DependencyKindSet,    ModelDependencyKindSet,    18, concrete, (none)) \
  X(ctx, NamedValueType,       ModelNamedValueType,       19, concrete, (none)) \
  X(ctx, StructMember,         ModelStructMember,         20, concrete, (none)) \
  X(ctx, TcNode,               ModelTcNode,               21, concrete, (none)) \
  X(ctx, StructNode,           ModelStructNode,           22, concrete, (TcNode)) \
  X(ctx, StringNode,           ModelStringNode,           23, concrete, (TcNode)) \
  X(ctx, PrimitiveNode,        ModelPrimitiveNode,        24, concrete, (TcNode)) \
  X(ctx, ObjRefNode,           ModelObjRefNode,           25, concrete, (TcNode)) \
  X(ctx, SequenceNode,         ModelSequenceNode,         26, concrete, (TcNode)) \
  X(ctx, IntegerNode,          ModelIntegerNode,          27, concrete, (TcNode)) \
  X(ctx, EnumNode,             ModelEnumNode,             28, concrete, (TcNode)) \
  X(ctx, AliasNode,            ModelAliasNode,            29, concrete, (TcNode)) \
  X(ctx, ModelElement,         ModelModelElement,         30, abstract, (none)) \
  X(ctx, Tag,                  ModelTag,                  31, concrete, (ModelElement)) \
  X(ctx, Constraint,           ModelConstraint,           32, concrete, (ModelElement)) \
  X(ctx, Import,               ModelImport,               33, concrete, (ModelElement)) \
  X(ctx, Feature,              ModelFeature,              34, abstract, (ModelElement)) \
  X(ctx, BehavioralFeature,    ModelBehavioralFeature,    35, abstract, (Feature, Namespace)) \
  X(ctx, Exception,            ModelException,            36, concrete, (BehavioralFeature)) \
  X(ctx, Operation,            ModelOperation,            37, concrete, (BehavioralFeature)) \
  X(ctx, StructuralFeature,    ModelStructuralFeature,    38, abstract, (Feature, TypedElement)) \
  X(ctx, Reference,            ModelReference,            39, concrete, (StructuralFeature)) \
  X(ctx, Attribute,            ModelAttribute,            40, concrete, (StructuralFeature)) \
  X(ctx, TypedElement,         ModelTypedElement,         41, abstract, (ModelElement)) \
  X(ctx, Constant,             ModelConstant,             42, concrete, (TypedElement)) \
  X(ctx, Parameter,            ModelParameter,            43, concrete, (TypedElement)) \
  X(ctx, AssociationEnd,       ModelAssociationEnd,       44, concrete, (TypedElement)) \
  X(ctx, TypeAlias,            ModelTypeAlias,            45, concrete, (TypedElement)) \
  X(ctx, Namespace,            ModelNamespace,            46, abstract, (ModelElement)) \
  X(ctx, GeneralizableElement, ModelGeneralizableElement, 47, abstract, (Namespace)) \
  X(ctx, Package,              ModelPackage,              48, concrete, (GeneralizableElement)) \
  X(ctx, Classifier,           ModelClassifier,           49, abstract, (GeneralizableElement)) \
  X(ctx, Association,          ModelAssociation,          50, concrete, (Classifier)) \
  X(ctx, DataType,             ModelDataType,             51, concrete, (Classifier)) \
  X(ctx, Class,                ModelClass,                52, concrete, (Classifier))

/* ---- value records ---- */

#define MODEL_any(X, E, J, C) \
  X(E, J, C, ATTR, type, type, STRING) \
  X(E, J, C, ATTR, boolVal, boolVal, BOOL) \
  X(E, J, C, ATTR, intVal, intVal, INT) \
  X(E, J, C, ATTR, floatVal, floatVal, REAL) \
  X(E, J, C, CHAR_ATTR, charVal, charVal) \
  X(E, J, C, ATTR, strVal, strVal, STRING) \
  X(E, J, C, ATTR, textVal, textVal, INT) \
  X(E, J, C, REF, enumVal, enumVal, Int, none) \
  X(E, J, C, REF, objRefVal, objRefVal, ModelElement, none) \
  X(E, J, C, REF, sequenceVal, sequenceVal, Collection, none) \
  X(E, J, C, REF, structVal, structVal, Collection, none) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, FIND_CHAR) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, FIND, real, REAL) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, FIND, text, INT) \
  X(E, J, C, CONSTRUCT, INT(h))

#define MODEL_ValueType(X, E, J, C) \
  X(E, J, C, CONSTRUCT, INT(h))

#define MODEL_ViolationType(X, E, J, C) \
  X(E, J, C, ATTR, errorKind, errorKind, STRING) \
  X(E, J, C, ATTR, errorDescription, errorDescription, STRING) \
  X(E, J, C, REF, elementInError, elementInError, ModelElement, none) \
  X(E, J, C, MULTI, valuesInError, valuesInError, any, none) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(s))

#define MODEL_MultiplicityType(X, E, J, C) \
  X(E, J, C, ATTR, lower, lower, INT) \
  X(E, J, C, ATTR, upper, upper, INT) \
  X(E, J, C, ATTR, is_ordered, is_1ordered, BOOL) \
  X(E, J, C, ATTR, is_unique, is_1unique, BOOL) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), INT(lower), INT(upper), BOOL(is_ordered), BOOL(is_unique))

#define MODEL_DependencyKindSet(X, E, J, C) \
  X(E, J, C, ATTR, kind, kind, STRING) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h))

#define MODEL_NamedValueType(X, E, J, C) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, REF, value, value, any, none) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h))

#define MODEL_StructMember(X, E, J, C) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, REF, type, type, TcNode, none) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), INT(type))

/* ---- type-description nodes ---- */

#define MODEL_TcNode(X, E, J, C) \
  X(E, J, C, CONSTRUCT, INT(h))

#define MODEL_StructNode(X, E, J, C) \
  X(E, J, C, ATTR, id, id, STRING) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, MULTI_LOC, members, members, StructMember, none) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(first), STRING(second), INT(members))

#define MODEL_StringNode(X, E, J, C) \
  X(E, J, C, ATTR, length, length, INT) \
  X(E, J, C, ATTR, isWide, isWide, INT) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), INT(v))

#define MODEL_PrimitiveNode(X, E, J, C) \
  X(E, J, C, ATTR, tkId, tkId, INT) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), INT(tkId))

#define MODEL_ObjRefNode(X, E, J, C) \
  X(E, J, C, ATTR, id, id, STRING) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(first), STRING(second))

#define MODEL_SequenceNode(X, E, J, C) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, ATTR, length, length, INT) \
  X(E, J, C, REF, type, type, TcNode, none) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), INT(first), INT(second))

#define MODEL_IntegerNode(X, E, J, C) \
  X(E, J, C, ATTR, minValue, minValue, INT) \
  X(E, J, C, ATTR, maxValue, maxValue, INT) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), INT(first), INT(second))

#define MODEL_EnumNode(X, E, J, C) \
  X(E, J, C, ATTR, id, id, STRING) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, STRINGS, members, members) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(first), STRING(second))

#define MODEL_AliasNode(X, E, J, C) \
  X(E, J, C, ATTR, id, id, STRING) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, REF, type, type, TcNode, none) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(first), STRING(second), INT(type))

/* ---- the MOF Model classes ---- */

#define MODEL_ModelElement(X, E, J, C) \
  X(E, J, C, ATTR, name, name, STRING) \
  X(E, J, C, ATTR, annotation, annotation, STRING) \
  X(E, J, C, DERIVED, qualifiedName, qualifiedName, STRING) \
  X(E, J, C, REF, container, container, Namespace, contents) \
  X(E, J, C, MULTI, constraints, constraints, Constraint, constrainedElements) \
  X(E, J, C, MULTI, requiredElements, requiredElements, ModelElement, dependent) \
  X(E, J, C, MULTI_RO, dependent, dependent, ModelElement, requiredElements) \
  X(E, J, C, MULTI_RO, tag, tag, Tag, elements) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, FIND_NAME) \
  X(E, J, C, OP, BOOL, isFrozen, INT(h)) \
  X(E, J, C, OP, BOOL, isVisible, INT(h), INT(other)) \
  X(E, J, C, OP, BOOL, isRequiredBecause, INT(h), INT(other)) \
  X(E, J, C, OP, INT, findRequiredElements, INT(h), INT(kinds), BOOL(recursive))

#define MODEL_Tag(X, E, J, C) \
  X(E, J, C, ATTR, tagId, tagId, STRING) \
  X(E, J, C, MULTI, values, values, any, none) \
  X(E, J, C, MULTI, elements, elements, ModelElement, tag) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), STRING(tagId), INT(values))

#define MODEL_Constraint(X, E, J, C) \
  X(E, J, C, REF, expression, expression, any, none) \
  X(E, J, C, ATTR, language, language, STRING) \
  X(E, J, C, ATTR, evaluationPolicy, evaluationPolicy, INT) \
  X(E, J, C, MULTI, constrainedElements, constrainedElements, ModelElement, constraints) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, FIND, string, STRING) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(expression), STRING(language), INT(evaluationPolicy))

#define MODEL_Import(X, E, J, C) \
  X(E, J, C, ATTR, visibility, visibility, INT) \
  X(E, J, C, ATTR, isClustered, isClustered, BOOL) \
  X(E, J, C, REF, importedNamespace, importedNamespace, Namespace, importer) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(visibility), BOOL(isClustered))

#define MODEL_Feature(X, E, J, C) \
  X(E, J, C, ATTR, scope, scope, INT) \
  X(E, J, C, ATTR, visibility, visibility, INT) \
  X(E, J, C, FIND, integer, INT)

#define MODEL_BehavioralFeature(X, E, J, C)

#define MODEL_Exception(X, E, J, C) \
  X(E, J, C, MULTI_RO, operations, operations, Operation, exceptions) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(scope), INT(visibility))

#define MODEL_Operation(X, E, J, C) \
  X(E, J, C, ATTR, isQuery, isQuery, BOOL) \
  X(E, J, C, MULTI_LOC, exceptions, exceptions, Exception, operations) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(scope), INT(visibility), BOOL(isQuery))

#define MODEL_StructuralFeature(X, E, J, C) \
  X(E, J, C, REF, multiplicity, multiplicity, MultiplicityType, none) \
  X(E, J, C, ATTR, isChangeable, isChangeable, BOOL) \
  X(E, J, C, FIND, boolean, BOOL)

#define MODEL_Reference(X, E, J, C) \
  X(E, J, C, REF, referencedEnd, referencedEnd, AssociationEnd, referent) \
  X(E, J, C, REF, exposedEnd, exposedEnd, AssociationEnd, referrer) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(scope), INT(visibility), INT(multiplicity), BOOL(isChangeable))

#define MODEL_Attribute(X, E, J, C) \
  X(E, J, C, ATTR, isDerived, isDerived, BOOL) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(scope), INT(visibility), INT(multiplicity), BOOL(isChangeable), BOOL(isDerived))

#define MODEL_TypedElement(X, E, J, C) \
  X(E, J, C, REF, type, type, Classifier, typedElements)

#define MODEL_Constant(X, E, J, C) \
  X(E, J, C, REF, value, value, any, none) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(value))

#define MODEL_Parameter(X, E, J, C) \
  X(E, J, C, ATTR, direction, direction, INT) \
  X(E, J, C, REF, multiplicity, multiplicity, MultiplicityType, none) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), INT(direction), INT(multiplicity))

#define MODEL_AssociationEnd(X, E, J, C) \
  X(E, J, C, ATTR, isNavigable, isNavigable, BOOL) \
  X(E, J, C, ATTR, aggregation, aggregation, INT) \
  X(E, J, C, REF, multiplicity, multiplicity, MultiplicityType, none) \
  X(E, J, C, ATTR, isChangeable, isChangeable, BOOL) \
  X(E, J, C, MULTI_RO, referent, referent, Reference, referencedEnd) \
  X(E, J, C, MULTI_RO, referrer, referrer, Reference, exposedEnd) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), BOOL(isNavigable), INT(aggregation), INT(multiplicity), BOOL(isChangeable)) \
  X(E, J, C, OP, INT, otherEnd, INT(h))

#define MODEL_TypeAlias(X, E, J, C) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation))

#define MODEL_Namespace(X, E, J, C) \
  X(E, J, C, MULTI_LOC, contents, contents, ModelElement, container) \
  X(E, J, C, MULTI_RO, importer, importer, Import, importedNamespace) \
  X(E, J, C, OP, INT, lookupElement, INT(h), STRING(name)) \
  X(E, J, C, OP, INT, resolveQualifiedName, INT(h), STRING(qualifiedName)) \
  X(E, J, C, OP, BOOL, nameIsValid, INT(h), STRING(proposedName)) \
  X(E, J, C, OP, INT, findElementsByType, INT(h), INT(type), BOOL(includeSubtypes))

#define MODEL_GeneralizableElement(X, E, J, C) \
  X(E, J, C, ATTR, isRoot, isRoot, BOOL) \
  X(E, J, C, ATTR, isLeaf, isLeaf, BOOL) \
  X(E, J, C, ATTR, isAbstract, isAbstract, BOOL) \
  X(E, J, C, ATTR, visibility, visibility, INT) \
  X(E, J, C, MULTI_LOC, supertypes, supertypes, GeneralizableElement, subtypes) \
  X(E, J, C, MULTI_RO, subtypes, subtypes, GeneralizableElement, supertypes) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, FIND, integer, INT) \
  X(E, J, C, OP, INT, allSupertypes, INT(h)) \
  X(E, J, C, OP, INT, lookupElementExtended, INT(h), STRING(name)) \
  X(E, J, C, OP, INT, findElementsByTypeExtended, INT(h), INT(type), BOOL(includeSubtypes))

#define MODEL_Package(X, E, J, C) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), BOOL(isRoot), BOOL(isLeaf), BOOL(isAbstract), INT(visibility)) \
  X(E, J, C, OP, INT, externalize, INT(h), STRING(text)) \
  X(E, J, C, OP, INT, internalize, INT(h), STRING(text), INT(n))

#define MODEL_Classifier(X, E, J, C) \
  X(E, J, C, MULTI_RO, typedElements, typedElements, TypedElement, type)

#define MODEL_Association(X, E, J, C) \
  X(E, J, C, ATTR, isDerived, isDerived, BOOL) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), BOOL(isRoot), BOOL(isLeaf), BOOL(isAbstract), INT(visibility), BOOL(isDerived))

#define MODEL_DataType(X, E, J, C) \
  X(E, J, C, REF, typeCode, typeCode, TcNode, none) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), BOOL(isRoot), BOOL(isLeaf), BOOL(isAbstract), INT(visibility), INT(typeCode))

#define MODEL_Class(X, E, J, C) \
  X(E, J, C, ATTR, isSingleton, isSingleton, BOOL) \
  X(E, J, C, FIND, boolean, BOOL) \
  X(E, J, C, CONSTRUCT, INT(h), STRING(name), STRING(annotation), BOOL(isRoot), BOOL(isLeaf), BOOL(isAbstract), INT(visibility), BOOL(isSingleton))

/* Construct parameters whose names do not say which attribute they set
 * (MOF attribute order decides):  X(Class, parameter, feature).  Every other
 * construct parameter sets the feature of its own name, so the feature row
 * says what it holds (a code of an enumeration, a handle of a record, a
 * collection of elements). */
#define MODEL_CONSTRUCT_ALIASES(X) \
  X(ViolationType, s, errorKind) \
  X(StringNode, v, length) \
  X(IntegerNode, first, minValue) \
  X(IntegerNode, second, maxValue) \
  X(SequenceNode, first, length) \
  X(SequenceNode, second, type) \
  X(AliasNode, first, id) \
  X(AliasNode, second, name) \
  X(ObjRefNode, first, id) \
  X(ObjRefNode, second, name) \
  X(StructNode, first, id) \
  X(StructNode, second, name) \
  X(EnumNode, first, id) \
  X(EnumNode, second, name)

/* What the operations' int parameters and results are, where an int is more
 * than a number, and what each answers:
 *   X(Class, operation, "what it answers", (parameter, WHAT[, "what it is"]), ...)
 * `result` stands for the result.  WHAT is one of
 *   PLAIN                 the value as its row types it
 *   ELEMENT(Target)       a handle of an element of class Target (as a result, 0 for none)
 *   COLLECTION(Target)    a handle of a collection of Targets, the caller's to release
 *   TYPE_CODE             an element type code (a query for that type)
 *   DEPENDENCY_KINDS      a collection of DependencyKindSet records naming the kinds
 * and `kept` says how the Java API's read cache may keep the answer, by the
 * elements whose write stamps keep it current (no `kept`: never kept):
 *   SELF                  this element (a lookup by name: a rename of a content
 *                         stamps its container)
 *   SELF_AND_RESULT       this element and each element of the answer
 *   SELF_AND_SUPERTYPES   this element and each of its supertypes, direct or not
 * A "what it answers" of "" keeps the operation out of the typed API (the
 * XMI transfers, which the Java API's extents carry). */
#define MODEL_OPERATION_TYPES(X) \
  X(ModelElement, isFrozen, "whether this element is frozen", (result, PLAIN)) \
  X(ModelElement, isVisible, "whether the other element is visible from this one", (other, ELEMENT(ModelElement), "the other element")) \
  X(ModelElement, isRequiredBecause, "whether this element depends on the other", \
    (other, ELEMENT(ModelElement), "the other element")) \
  X(ModelElement, findRequiredElements, "the elements this one depends on, breadth first", (kinds, DEPENDENCY_KINDS), \
    (recursive, PLAIN, "whether to follow them transitively"), (result, COLLECTION(ModelElement))) \
  X(AssociationEnd, otherEnd, "the other end of the association", (result, ELEMENT(AssociationEnd))) \
  X(Namespace, lookupElement, "the content of that name", (name, PLAIN, "the name"), (result, ELEMENT(ModelElement)), \
    (kept, SELF)) \
  X(Namespace, resolveQualifiedName, "the element that the qualified name (A::B) names below this namespace", \
    (qualifiedName, PLAIN, "the qualified name, segments joined with ::"), (result, ELEMENT(ModelElement))) \
  X(Namespace, nameIsValid, "whether the name may be added to this namespace", (proposedName, PLAIN, "the name")) \
  X(Namespace, findElementsByType, "the contents of that type, in contents order", (type, TYPE_CODE), \
    (includeSubtypes, PLAIN, "whether instances of subtypes count"), (result, COLLECTION(ModelElement))) \
  X(GeneralizableElement, allSupertypes, "every direct and indirect supertype, depth first, each once", \
    (result, COLLECTION(GeneralizableElement)), (kept, SELF_AND_RESULT)) \
  X(GeneralizableElement, lookupElementExtended, "the content of that name here or in a supertype", \
    (name, PLAIN, "the name"), (result, ELEMENT(ModelElement)), (kept, SELF_AND_SUPERTYPES)) \
  X(GeneralizableElement, findElementsByTypeExtended, \
    "the contents of that type, then those of the supertypes, in contents order", (type, TYPE_CODE), \
    (includeSubtypes, PLAIN, "whether instances of subtypes count"), (result, COLLECTION(ModelElement))) \
  X(Package, externalize, "", (result, PLAIN)) \
  X(Package, internalize, "", (result, PLAIN))

/* INT attributes that hold a flag (0 or 1): the Java API gives them as
 * boolean.  X(Class, attribute) */
#define MODEL_INT_FLAGS(X) \
  X(StringNode, isWide)

/* The values a builder of the Java API gives a feature not named, where
 * MOF's usual default is not the zero of its type (false, 0, "", the first
 * literal, none; a multiplicity is exactly one):  X(Class, feature, value) */
#define MODEL_BUILDER_DEFAULTS(X) \
  X(StructuralFeature, isChangeable, true) \
  X(AssociationEnd, isNavigable, true) \
  X(AssociationEnd, isChangeable, true) \
  X(MultiplicityType, lower, 1) \
  X(MultiplicityType, upper, 1)

/* ---- typed collections ---- */

#define MODEL_COLLECTION_METHODS(X) \
  X(ModelSet, xModelSet_init, xModelSet_1init, initOrvoSet_, , \
    (INT(first), IGNORED(unused), STRING(text), CODE(code)), (INT(first), STRING(text))) \
  X(ModelSet, xModelSet_copy, xModelSet_1copy, copyOrvoSet_, , \
    (INT(set), CODE(code)), (INT(set))) \
  X(ModelSet, xModelSet_lookupAt, xModelSet_1lookupAt, OrvoSet_, _lookupAt, \
    (INT(set), INT(index), CODE(code)), (INT(set), INT(index))) \
  X(ModelSet, xModelSet_getUnion, xModelSet_1getUnion, OrvoSet_, _getUnion, \
    (INT(set), INT(other), CODE(code)), (INT(set), INT(other))) \
  X(ModelSet, xModelSet_getIntersection, xModelSet_1getIntersection, OrvoSet_, _getIntersection, \
    (INT(set), INT(other), CODE(code)), (INT(set), INT(other))) \
  X(ModelArray, xModelArray_init, xModelArray_1init, initOrvoArray_, , \
    (INT(first), IGNORED(unused), STRING(text), CODE(code)), (INT(first), STRING(text))) \
  X(ModelArray, xModelArray_copy, xModelArray_1copy, copyOrvoArray_, , \
    (INT(array), CODE(code)), (INT(array))) \
  X(ModelArray, xModelArray_lookupAt, xModelArray_1lookupAt, OrvoArray_, _lookupAt, \
    (INT(array), INT(index), CODE(code)), (INT(array), INT(index))) \
  X(ModelList, xModelList_init, xModelList_1init, initOrvoList_, , \
    (INT(first), IGNORED(unused), STRING(text), BOOL(unique), CODE(code)), \
    (INT(first), STRING(text), BOOL(unique))) \
  X(ModelList, xModelList_copy, xModelList_1copy, copyOrvoList_, , \
    (INT(list), CODE(code)), (INT(list))) \
  X(ModelList, xModelList_first, xModelList_1first, OrvoList_, _first, \
    (INT(list), CODE(code)), (INT(list))) \
  X(ModelList, xModelList_last, xModelList_1last, OrvoList_, _last, \
    (INT(list), CODE(code)), (INT(list))) \
  X(ModelList, xModelList_lookupAt, xModelList_1lookupAt, OrvoList_, _lookupAt, \
    (INT(list), INT(index), CODE(code)), (INT(list), INT(index)))

#define MODEL_COLLECTION_CLASSES(X) X(ModelSet) X(ModelArray) X(ModelList)

/* The MOF enumerations, held as INT attributes by their codes:
 *   X(Kind, "what it is", (attribute), (literal, literal, ...))
 * every INT attribute named `attribute` takes the codes 0.. of the literals,
 * in code order: the repository refuses other codes, the interchange writes
 * and reads the literals, the Java API has an enum of them. */
#define MODEL_ENUMERATIONS(X) \
  X(VisibilityKind, "The visibility of a feature, import or generalizable element.", (visibility), \
    (public_vis, protected_vis, private_vis)) \
  X(ScopeKind, "Whether a feature belongs to each instance or to the classifier.", (scope), \
    (instance_level, classifier_level)) \
  X(AggregationKind, "The aggregation of an association end.", (aggregation), (none, shared, composite)) \
  X(DirectionKind, "The direction of a parameter.", (direction), (in_dir, out_dir, inout_dir, return_dir)) \
  X(EvaluationKind, "When a constraint is evaluated.", (evaluationPolicy), (immediate, deferred))

/* The kind of a type code (the CORBA TCKind values), as a PrimitiveNode's
 * tkId holds it: the same row shape, but the repository leaves tkId
 * unchecked, so it is no enumeration of the repository's. */
#define MODEL_TYPE_CODE_KINDS(X) \
  X(TCKind, "The kind of a type code (the CORBA TCKind values), as a PrimitiveNode's tkId holds it.", (tkId), \
    (tk_null, tk_void, tk_short, tk_long, tk_ushort, tk_ulong, tk_float, tk_double, tk_boolean, tk_char, \
     tk_octet, tk_any, tk_TypeCode, tk_Principal, tk_objref, tk_struct, tk_union, tk_enum, tk_string, \
     tk_sequence, tk_array, tk_alias, tk_except, tk_longlong, tk_ulonglong, tk_longdouble, tk_wchar, \
     tk_wstring, tk_fixed))

#endif
