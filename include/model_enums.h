/*
 * The enumerations of the MOF 1.3 Model as the repository codes them, and
 * the int attributes of the class description that hold their codes:
 *
 *   MODEL_ENUMERATIONS(X)
 *     X(Name, "what it is", (attribute, ...), (literal, literal, ...))
 *     A literal's code is its position, from 0.  TCKind is the kind of a
 *     type code (the CORBA values), held by PrimitiveNode.tkId.
 *
 * The Java API's enums and the types of its getters and setters are
 * expanded from this table (tools/gen_mof.cpp).
 */
#ifndef MODEL_ENUMS_H
#define MODEL_ENUMS_H

#define MODEL_ENUMERATIONS(X) \
  X(VisibilityKind, "The visibility of a feature, import or generalizable element.", (visibility), \
    (public_vis, protected_vis, private_vis)) \
  X(ScopeKind, "Whether a feature belongs to each instance or to the classifier.", (scope), \
    (instance_level, classifier_level)) \
  X(AggregationKind, "The aggregation of an association end.", (aggregation), (none, shared, composite)) \
  X(DirectionKind, "The direction of a parameter.", (direction), (in_dir, out_dir, inout_dir, return_dir)) \
  X(EvaluationKind, "When a constraint is evaluated.", (evaluationPolicy), (immediate, deferred)) \
  X(TCKind, "The kind of a type code (the CORBA TCKind values), as a PrimitiveNode's tkId holds it.", (tkId), \
    (tk_null, tk_void, tk_short, tk_long, tk_ushort, tk_ulong, tk_float, tk_double, tk_boolean, tk_char, \
     tk_octet, tk_any, tk_TypeCode, tk_Principal, tk_objref, tk_struct, tk_union, tk_enum, tk_string, \
     tk_sequence, tk_array, tk_alias, tk_except, tk_longlong, tk_ulonglong, tk_longdouble, tk_wchar, \
     tk_wstring, tk_fixed))

#endif
