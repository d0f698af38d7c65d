/*
 * The operation shapes: how each row of the class description becomes native
 * methods.  Every shape expands into calls of one macro chosen by the user,
 *
 *   E(J, RESULT, method, method_jni, c_function, params...)
 *
 * J the Java class, RESULT one of VOID, INT, BOOL, STRING, REAL, CHAR,
 * `method` the native method's name, `method_jni` the same with every `_`
 * written `_1` (its part of the exported symbol), `c_function` the model
 * interface function it calls, and the parameters in Java order, each
 * TYPE(name) with TYPE one of INT, BOOL, STRING, REAL, CHAR.
 *
 * MODEL_ENTRIES(E, J, C) expands all native methods of element class J with
 * C name C: its rows, then cast, init, duplicate and find_all.
 */
#ifndef MODEL_SHAPES_H
#define MODEL_SHAPES_H

#include "model_description.h"

/* ---- preprocessor helpers ---- */

#define MD_CAT(a, b) MD_CAT_(a, b)
#define MD_CAT_(a, b) a##b
#define MD_UNPACK(...) __VA_ARGS__
#define MD_APPLY(m, args) m args
#define MD_NARGS(...) MD_NARGS_(__VA_ARGS__, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define MD_NARGS_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, n, ...) n

/* MD_LIST(M, a, b, c) gives M(a), M(b), M(c) */
#define MD_LIST(M, ...) MD_CAT(MD_LIST_, MD_NARGS(__VA_ARGS__))(M, __VA_ARGS__)
#define MD_LIST_1(M, a) M(a)
#define MD_LIST_2(M, a, ...) M(a), MD_LIST_1(M, __VA_ARGS__)
#define MD_LIST_3(M, a, ...) M(a), MD_LIST_2(M, __VA_ARGS__)
#define MD_LIST_4(M, a, ...) M(a), MD_LIST_3(M, __VA_ARGS__)
#define MD_LIST_5(M, a, ...) M(a), MD_LIST_4(M, __VA_ARGS__)
#define MD_LIST_6(M, a, ...) M(a), MD_LIST_5(M, __VA_ARGS__)
#define MD_LIST_7(M, a, ...) M(a), MD_LIST_6(M, __VA_ARGS__)
#define MD_LIST_8(M, a, ...) M(a), MD_LIST_7(M, __VA_ARGS__)
#define MD_LIST_9(M, a, ...) M(a), MD_LIST_8(M, __VA_ARGS__)
#define MD_LIST_10(M, a, ...) M(a), MD_LIST_9(M, __VA_ARGS__)

/* MD_SEQ(M, a, b, c) gives M(a) M(b) M(c), without commas */
#define MD_SEQ(M, ...) MD_CAT(MD_SEQ_, MD_NARGS(__VA_ARGS__))(M, __VA_ARGS__)
#define MD_SEQ_1(M, a) M(a)
#define MD_SEQ_2(M, a, ...) M(a) MD_SEQ_1(M, __VA_ARGS__)
#define MD_SEQ_3(M, a, ...) M(a) MD_SEQ_2(M, __VA_ARGS__)
#define MD_SEQ_4(M, a, ...) M(a) MD_SEQ_3(M, __VA_ARGS__)
#define MD_SEQ_5(M, a, ...) M(a) MD_SEQ_4(M, __VA_ARGS__)
#define MD_SEQ_6(M, a, ...) M(a) MD_SEQ_5(M, __VA_ARGS__)
#define MD_SEQ_7(M, a, ...) M(a) MD_SEQ_6(M, __VA_ARGS__)
#define MD_SEQ_8(M, a, ...) M(a) MD_SEQ_7(M, __VA_ARGS__)
#define MD_SEQ_9(M, a, ...) M(a) MD_SEQ_8(M, __VA_ARGS__)
#define MD_SEQ_10(M, a, ...) M(a) MD_SEQ_9(M, __VA_ARGS__)

/* ---- choosing rows by kind ----
 *
 * A consumer of the description's rows defines a macro for each kind it uses
 * and nothing for the others: its row macro names its kinds and lets the
 * selector drop every other row.
 *
 *   #define MY_ROW_(E, J, C, kind, ...) \
 *     MODEL_ROW_SELECT(kind, (ATTR, REF), MY_)(J, __VA_ARGS__)
 *   #define MY_ATTR(J, f, fj, T) ...
 *   #define MY_REF(J, f, fj, target, opposite) ...
 *
 * MODEL_ROW_SELECT(kind, (kinds...), P) names P<kind> when kind is one of
 * the kinds listed, and otherwise a macro that drops its arguments.
 * MODEL_ROW_IF(kind, (kinds...), M) names M when kind is listed, and the
 * dropping macro otherwise: for a consumer that treats several kinds alike.
 * MODEL_FEATURE_KINDS lists the eight kinds whose rows are features (one
 * repository feature each). */
#define MODEL_FEATURE_KINDS (ATTR, DERIVED, CHAR_ATTR, REF, MULTI, MULTI_LOC, MULTI_RO, STRINGS)
#define MODEL_ROW_SELECT(kind, kinds, P) MODEL_ROW_IF(kind, kinds, P##kind)
#define MODEL_ROW_IF(kind, kinds, M) MD_CAT(MD_IF_, MD_KIND_IN_(kind, kinds))(M)
#define MD_IF_0(M) MD_DROP
#define MD_IF_1(M) M
#define MD_DROP(...)

/* MD_KIND_IN_(kind, (kinds...)) is 1 when kind is listed, else 0.  Only
 * MD_SAME_<k>_<k> is a macro: it expands to `~, 1`, which MD_PROBE_ turns
 * into 1; any other pair stays one unknown name, which MD_PROBE_ turns
 * into 0.  Each listed kind leaves `~, 1` when it matches and nothing when
 * it does not, so the whole list probes as one. */
#define MD_KIND_IN_(kind, kinds) MD_PROBE_(MD_APPLY(MD_CAT(MD_HITS_, MD_NARGS kinds), (kind, MD_UNPACK kinds)))
#define MD_PROBE_(...) MD_PROBE_SECOND_(__VA_ARGS__, 0, ~)
#define MD_PROBE_SECOND_(first, second, ...) second
#define MD_HIT_(kind, k) MD_CAT(MD_HIT_IF_, MD_PROBE_(MD_SAME_##kind##_##k))
#define MD_HIT_IF_0
#define MD_HIT_IF_1 ~, 1
#define MD_HITS_1(kind, a) MD_HIT_(kind, a)
#define MD_HITS_2(kind, a, ...) MD_HIT_(kind, a) MD_HITS_1(kind, __VA_ARGS__)
#define MD_HITS_3(kind, a, ...) MD_HIT_(kind, a) MD_HITS_2(kind, __VA_ARGS__)
#define MD_HITS_4(kind, a, ...) MD_HIT_(kind, a) MD_HITS_3(kind, __VA_ARGS__)
#define MD_HITS_5(kind, a, ...) MD_HIT_(kind, a) MD_HITS_4(kind, __VA_ARGS__)
#define MD_HITS_6(kind, a, ...) MD_HIT_(kind, a) MD_HITS_5(kind, __VA_ARGS__)
#define MD_HITS_7(kind, a, ...) MD_HIT_(kind, a) MD_HITS_6(kind, __VA_ARGS__)
#define MD_HITS_8(kind, a, ...) MD_HIT_(kind, a) MD_HITS_7(kind, __VA_ARGS__)
#define MD_HITS_9(kind, a, ...) MD_HIT_(kind, a) MD_HITS_8(kind, __VA_ARGS__)
#define MD_HITS_10(kind, a, ...) MD_HIT_(kind, a) MD_HITS_9(kind, __VA_ARGS__)
#define MD_HITS_11(kind, a, ...) MD_HIT_(kind, a) MD_HITS_10(kind, __VA_ARGS__)
#define MD_HITS_12(kind, a, ...) MD_HIT_(kind, a) MD_HITS_11(kind, __VA_ARGS__)
#define MD_HITS_13(kind, a, ...) MD_HIT_(kind, a) MD_HITS_12(kind, __VA_ARGS__)
#define MD_SAME_ATTR_ATTR ~, 1
#define MD_SAME_DERIVED_DERIVED ~, 1
#define MD_SAME_CHAR_ATTR_CHAR_ATTR ~, 1
#define MD_SAME_REF_REF ~, 1
#define MD_SAME_MULTI_MULTI ~, 1
#define MD_SAME_MULTI_LOC_MULTI_LOC ~, 1
#define MD_SAME_MULTI_RO_MULTI_RO ~, 1
#define MD_SAME_STRINGS_STRINGS ~, 1
#define MD_SAME_FIND_FIND ~, 1
#define MD_SAME_FIND_CHAR_FIND_CHAR ~, 1
#define MD_SAME_FIND_NAME_FIND_NAME ~, 1
#define MD_SAME_CONSTRUCT_CONSTRUCT ~, 1
#define MD_SAME_OP_OP ~, 1

/* Parameter and result types in C: MD_C_PARAM(STRING(name)) gives
 * `const char* name`; MD_C_RESULT_STRING gives `char*`. */
#define MD_C_PARAM(p) MD_C_PARAM_##p
#define MD_C_PARAM_INT(n) int n
#define MD_C_PARAM_BOOL(n) unsigned char n
#define MD_C_PARAM_STRING(n) const char* n
#define MD_C_PARAM_REAL(n) double n
#define MD_C_PARAM_CHAR(n) const char* n
#define MD_C_RESULT_VOID void
#define MD_C_RESULT_INT int
#define MD_C_RESULT_BOOL unsigned char
#define MD_C_RESULT_STRING char*
#define MD_C_RESULT_REAL double
#define MD_C_RESULT_CHAR char*

/* The name alone: MD_NAME(BOOL(flag)) gives `flag`. */
#define MD_NAME(p) MD_NAME_##p
#define MD_NAME_INT(n) n
#define MD_NAME_BOOL(n) n
#define MD_NAME_STRING(n) n
#define MD_NAME_REAL(n) n
#define MD_NAME_CHAR(n) n
#define MD_NAME_IGNORED(n) n
#define MD_NAME_CODE(n) n

/* ---- shapes of one row ---- */

#define SHAPE_ROW(E, J, C, kind, ...) SHAPE_##kind(E, J, C, __VA_ARGS__)

#define SHAPE_ATTR(E, J, C, f, fj, T) \
  E(J, T, x##C##_get_##f, x##C##_1get_1##fj, C##_get_##f, INT(h)) \
  E(J, VOID, x##C##_set_##f, x##C##_1set_1##fj, C##_set_##f, INT(h), T(value))

#define SHAPE_DERIVED(E, J, C, f, fj, T) \
  E(J, T, x##C##_get_##f, x##C##_1get_1##fj, C##_get_##f, INT(h))

#define SHAPE_CHAR_ATTR(E, J, C, f, fj) \
  E(J, CHAR, x##C##_get_##f, x##C##_1get_1##fj, C##_get_##f##_UTF8, INT(h)) \
  E(J, VOID, x##C##_set_##f, x##C##_1set_1##fj, C##_set_##f##_UTF8, INT(h), CHAR(value))

#define SHAPE_REF(E, J, C, f, fj, target, opposite) \
  E(J, INT, x##C##_get_##f, x##C##_1get_1##fj, C##_get_##f, INT(h)) \
  E(J, VOID, x##C##_set_##f, x##C##_1set_1##fj, C##_set_##f, INT(h), INT(value)) \
  E(J, BOOL, x##C##_isNull_##f, x##C##_1isNull_1##fj, C##_isNull_##f, INT(h)) \
  E(J, VOID, x##C##_flush_##f, x##C##_1flush_1##fj, C##_flush_##f, INT(h))

/* The five reading shapes shared by every multi-valued feature of handles. */
#define SHAPE_MULTI_READ_(E, J, C, f, fj) \
  E(J, INT, x##C##_get_##f, x##C##_1get_1##fj, C##_get_##f, INT(h)) \
  E(J, INT, x##C##_get_##f##_loc, x##C##_1get_1##fj##_1loc, C##_get_##f##_loc, INT(h), INT(location)) \
  E(J, INT, x##C##_size_##f, x##C##_1size_1##fj, C##_size_##f, INT(h)) \
  E(J, BOOL, x##C##_contains_##f, x##C##_1contains_1##fj, C##_contains_##f, INT(h), INT(e)) \
  E(J, BOOL, x##C##_isNull_##f, x##C##_1isNull_1##fj, C##_isNull_##f, INT(h))

/* The changing shapes other than add. */
#define SHAPE_MULTI_WRITE_(E, J, C, f, fj) \
  E(J, VOID, x##C##_set_##f, x##C##_1set_1##fj, C##_set_##f, INT(h), INT(collection)) \
  E(J, VOID, x##C##_remove_##f, x##C##_1remove_1##fj, C##_remove_##f, INT(h), INT(e)) \
  E(J, VOID, x##C##_remove_##f##_loc, x##C##_1remove_1##fj##_1loc, C##_remove_##f##_loc, INT(h), INT(location)) \
  E(J, VOID, x##C##_flush_##f, x##C##_1flush_1##fj, C##_flush_##f, INT(h))

#define SHAPE_MULTI_RO(E, J, C, f, fj, target, opposite) \
  SHAPE_MULTI_READ_(E, J, C, f, fj)

#define SHAPE_MULTI(E, J, C, f, fj, target, opposite) \
  SHAPE_MULTI_READ_(E, J, C, f, fj) \
  SHAPE_MULTI_WRITE_(E, J, C, f, fj) \
  E(J, VOID, x##C##_add_##f, x##C##_1add_1##fj, C##_add_##f, INT(h), INT(e))

#define SHAPE_MULTI_LOC(E, J, C, f, fj, target, opposite) \
  SHAPE_MULTI_READ_(E, J, C, f, fj) \
  SHAPE_MULTI_WRITE_(E, J, C, f, fj) \
  E(J, VOID, x##C##_add_##f, x##C##_1add_1##fj, C##_add_##f, INT(h), INT(e), INT(location))

/* Members held as Strings: no get or set of the whole. */
#define SHAPE_STRINGS(E, J, C, f, fj) \
  E(J, STRING, x##C##_get_##f##_loc, x##C##_1get_1##fj##_1loc, C##_get_##f##_loc, INT(h), INT(location)) \
  E(J, INT, x##C##_size_##f, x##C##_1size_1##fj, C##_size_##f, INT(h)) \
  E(J, BOOL, x##C##_contains_##f, x##C##_1contains_1##fj, C##_contains_##f, INT(h), STRING(member)) \
  E(J, VOID, x##C##_add_##f, x##C##_1add_1##fj, C##_add_##f, INT(h), STRING(member), INT(location)) \
  E(J, VOID, x##C##_remove_##f, x##C##_1remove_1##fj, C##_remove_##f, INT(h), STRING(member)) \
  E(J, VOID, x##C##_remove_##f##_loc, x##C##_1remove_1##fj##_1loc, C##_remove_##f##_loc, INT(h), INT(location)) \
  E(J, BOOL, x##C##_isNull_##f, x##C##_1isNull_1##fj, C##_isNull_##f, INT(h)) \
  E(J, VOID, x##C##_flush_##f, x##C##_1flush_1##fj, C##_flush_##f, INT(h))

#define SHAPE_FIND(E, J, C, kind, T) \
  E(J, INT, x##C##_find_##kind, x##C##_1find_1##kind, C##_find_##kind, \
    INT(extent), STRING(feature), T(value), BOOL(includeSubtypes))

#define SHAPE_FIND_CHAR(E, J, C, ...) \
  E(J, INT, x##C##_find_char, x##C##_1find_1char, C##_find_char_UTF8, \
    INT(extent), STRING(feature), CHAR(value), BOOL(includeSubtypes))

#define SHAPE_FIND_NAME(E, J, C, ...) \
  E(J, INT, x##C##_find_name, x##C##_1find_1name, C##_find_name, INT(extent), STRING(name))

#define SHAPE_CONSTRUCT(E, J, C, ...) \
  E(J, VOID, x##C##_construct, x##C##_1construct, C##_construct, __VA_ARGS__)

/* Operation names hold no underscore, so the method name is its own JNI form. */
#define SHAPE_OP(E, J, C, R, op, ...) \
  E(J, R, x##C##_##op, x##C##_1##op, C##_##op, __VA_ARGS__)

/* Every element class has these four. */
#define SHAPE_LIFECYCLE(E, J, C) \
  E(J, INT, x##C##_cast, x##C##_1cast, castTo##C, INT(h)) \
  E(J, INT, xinit##C, xinit##C, init##C, INT(extent)) \
  E(J, INT, x##C##_duplicate, x##C##_1duplicate, C##_duplicate, INT(h), INT(extent)) \
  E(J, INT, x##C##_find_all, x##C##_1find_1all, C##_find_all, INT(extent), BOOL(includeSubtypes))

#define MODEL_ENTRIES(E, J, C) \
  MODEL_##J(SHAPE_ROW, E, J, C) \
  SHAPE_LIFECYCLE(E, J, C)

/* All native methods of all 39 element classes. */
#define MODEL_ALL_ENTRIES_(E, J, C, ...) MODEL_ENTRIES(E, J, C)
#define MODEL_ALL_ENTRIES(E) MODEL_ELEMENT_TYPES(MODEL_ALL_ENTRIES_, E)

/* The 39 C functions behind one collection method:
 * X(ctx, c_function, code) for every element type. */
#define MODEL_COLLECTION_FUNCTIONS_(ctx, J, C, code, ...) \
  MD_APPLY(MODEL_COLLECTION_FUNCTION_, (MD_UNPACK ctx, C, code))
#define MODEL_COLLECTION_FUNCTION_(X, prefix, suffix, uctx, C, code) \
  X(uctx, prefix##C##suffix, code)
#define MODEL_COLLECTION_FUNCTIONS(X, prefix, suffix, uctx) \
  MODEL_ELEMENT_TYPES(MODEL_COLLECTION_FUNCTIONS_, (X, prefix, suffix, uctx))

#endif
