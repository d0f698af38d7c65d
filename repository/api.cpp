// The 1,082 C functions of the model interface library, expanded from the
// class description: each is one call of a generic operation of its shape.
#include "features.hpp"
#include "model_interface.h"
#include "queries.hpp"

using namespace repo;

// ---- one row of a class ----

#define REPO_ROW_(E, J, C, kind, ...) REPO_##kind(J, C, __VA_ARGS__)

// T serves three times: MD_C_RESULT_ picks the return type, MD_C_PARAM the type of `value`, and
// VType::T the instantiation of getAttr and setAttr. With T = STRING the pair becomes `char*
// C_get_f(int h)` and `void C_set_f(int h, const char* value)`. The quoted name is joined from
// adjacent literals and has to spell the exported function, since rejection texts name the
// function. K_ and F_ constants are pasted together, so a row whose constants do not exist fails
// to compile. `fj` is only of use to the JNI side.
#define REPO_ATTR(J, C, f, fj, T)                                                                    \
  REPO_EXPORT MD_C_RESULT_##T C##_get_##f(int h) {                                                   \
    return getAttr<VType::T>(#C "_get_" #f, K_##J, F_##J##_##f, h);                                 \
  }                                                                                                  \
  REPO_EXPORT void C##_set_##f(int h, MD_C_PARAM(T(value))) {                                        \
    setAttr<VType::T>(#C "_set_" #f, K_##J, F_##J##_##f, h, value);                                 \
  }

// The _UTF8 suffix belongs to the function name and its quoted copy, while the F_ constant is
// pasted without it. The value crosses the boundary as text, and VType::CHAR is what tells getAttr
// and setAttr that it is not a STRING.
#define REPO_CHAR_ATTR(J, C, f, fj)                                                                  \
  REPO_EXPORT char* C##_get_##f##_UTF8(int h) {                                                      \
    return getAttr<VType::CHAR>(#C "_get_" #f "_UTF8", K_##J, F_##J##_##f, h);                      \
  }                                                                                                  \
  REPO_EXPORT void C##_set_##f##_UTF8(int h, const char* value) {                                    \
    setAttr<VType::CHAR>(#C "_set_" #f "_UTF8", K_##J, F_##J##_##f, h, value);                      \
  }

// The return type is fixed to char* and T goes unused, so a derived row has to be declared with a
// text type: with INT, model_interface.h would declare the same function as returning int and the
// two declarations would clash. There is no setter, matching SHAPE_DERIVED.
#define REPO_DERIVED(J, C, f, fj, T) \
  REPO_EXPORT char* C##_get_##f(int h) { return getDerived(#C "_get_" #f, K_##J, F_##J##_##f, h); }

// All four functions address the feature by the same class and feature constants. `target` and
// `opposite` are part of the row but do not reach the calls, so setRef has to find out from the F_
// constant which handles fit and which other end to maintain.
#define REPO_REF(J, C, f, fj, target, opposite)                                                      \
  REPO_EXPORT int C##_get_##f(int h) { return getRef(#C "_get_" #f, K_##J, F_##J##_##f, h); }       \
  REPO_EXPORT void C##_set_##f(int h, int value) { setRef(#C "_set_" #f, K_##J, F_##J##_##f, h, value); } \
  REPO_EXPORT unsigned char C##_isNull_##f(int h) { return isNullRef(#C "_isNull_" #f, K_##J, F_##J##_##f, h); } \
  REPO_EXPORT void C##_flush_##f(int h) { flushRef(#C "_flush_" #f, K_##J, F_##J##_##f, h); }

// The trailing underscore marks a building block rather than a row kind: REPO_ROW_ pastes the kind
// straight after REPO_, and the three MULTI kinds below expand this one. It takes only J, C and f
// because nothing else of the row is needed.
#define REPO_MULTI_READ_(J, C, f)                                                                    \
  REPO_EXPORT int C##_get_##f(int h) { return multiGet(#C "_get_" #f, K_##J, F_##J##_##f, h); }     \
  REPO_EXPORT int C##_get_##f##_loc(int h, int location) {                                           \
    return multiGetLoc(#C "_get_" #f "_loc", K_##J, F_##J##_##f, h, location);                      \
  }                                                                                                  \
  REPO_EXPORT int C##_size_##f(int h) { return multiSize(#C "_size_" #f, K_##J, F_##J##_##f, h); }  \
  REPO_EXPORT unsigned char C##_contains_##f(int h, int e) {                                         \
    return multiContains(#C "_contains_" #f, K_##J, F_##J##_##f, h, e);                             \
  }                                                                                                  \
  REPO_EXPORT unsigned char C##_isNull_##f(int h) { return multiIsNull(#C "_isNull_" #f, K_##J, F_##J##_##f, h); }

// Add is left out because its signature differs between the kinds: two parameters in REPO_MULTI,
// three in REPO_MULTI_LOC. Both removals take two ints, a handle `e` in one and a position in the
// other, so the compiler cannot notice if they are swapped.
#define REPO_MULTI_WRITE_(J, C, f)                                                                   \
  REPO_EXPORT void C##_set_##f(int h, int collection) {                                              \
    multiSet(#C "_set_" #f, K_##J, F_##J##_##f, h, collection);                                     \
  }                                                                                                  \
  REPO_EXPORT void C##_remove_##f(int h, int e) { multiRemove(#C "_remove_" #f, K_##J, F_##J##_##f, h, e); } \
  REPO_EXPORT void C##_remove_##f##_loc(int h, int location) {                                       \
    multiRemoveLoc(#C "_remove_" #f "_loc", K_##J, F_##J##_##f, h, location);                       \
  }                                                                                                  \
  REPO_EXPORT void C##_flush_##f(int h) { multiFlush(#C "_flush_" #f, K_##J, F_##J##_##f, h); }

// A feature of this kind gets no set, add, remove or flush in the C interface. Making one writable
// means changing its row's kind, which alters the header and these definitions together.
#define REPO_MULTI_RO(J, C, f, fj, target, opposite) REPO_MULTI_READ_(J, C, f)

// Add has no location here and passes -1 to the multiAdd that REPO_MULTI_LOC also uses. The value
// -1 therefore has to keep meaning "no position given" in multiAdd.
#define REPO_MULTI(J, C, f, fj, target, opposite)                                                    \
  REPO_MULTI_READ_(J, C, f)                                                                          \
  REPO_MULTI_WRITE_(J, C, f)                                                                         \
  REPO_EXPORT void C##_add_##f(int h, int e) { multiAdd(#C "_add_" #f, K_##J, F_##J##_##f, h, e, -1); }

// The caller's location is handed on unchanged, so whatever range rule applies is multiAdd's to
// enforce. A caller passing -1 gives it the same location argument as the add of REPO_MULTI.
#define REPO_MULTI_LOC(J, C, f, fj, target, opposite)                                                \
  REPO_MULTI_READ_(J, C, f)                                                                          \
  REPO_MULTI_WRITE_(J, C, f)                                                                         \
  REPO_EXPORT void C##_add_##f(int h, int e, int location) {                                         \
    multiAdd(#C "_add_" #f, K_##J, F_##J##_##f, h, e, location);                                    \
  }

// Members are texts rather than handles, hence a separate strings family instead of the multi one.
// Contains and the plain remove identify a member by its text, the _loc forms by position, and add
// always takes a location. The text from get_loc belongs to the caller, who releases it with
// destructString.
#define REPO_STRINGS(J, C, f, fj)                                                                    \
  REPO_EXPORT char* C##_get_##f##_loc(int h, int location) {                                         \
    return stringsGetLoc(#C "_get_" #f "_loc", K_##J, F_##J##_##f, h, location);                    \
  }                                                                                                  \
  REPO_EXPORT int C##_size_##f(int h) { return stringsSize(#C "_size_" #f, K_##J, F_##J##_##f, h); } \
  REPO_EXPORT unsigned char C##_contains_##f(int h, const char* member) {                            \
    return stringsContains(#C "_contains_" #f, K_##J, F_##J##_##f, h, member);                      \
  }                                                                                                  \
  REPO_EXPORT void C##_add_##f(int h, const char* member, int location) {                            \
    stringsAdd(#C "_add_" #f, K_##J, F_##J##_##f, h, member, location);                             \
  }                                                                                                  \
  REPO_EXPORT void C##_remove_##f(int h, const char* member) {                                       \
    stringsRemove(#C "_remove_" #f, K_##J, F_##J##_##f, h, member);                                 \
  }                                                                                                  \
  REPO_EXPORT void C##_remove_##f##_loc(int h, int location) {                                       \
    stringsRemoveLoc(#C "_remove_" #f "_loc", K_##J, F_##J##_##f, h, location);                     \
  }                                                                                                  \
  REPO_EXPORT unsigned char C##_isNull_##f(int h) { return stringsIsNull(#C "_isNull_" #f, K_##J, F_##J##_##f, h); } \
  REPO_EXPORT void C##_flush_##f(int h) { stringsFlush(#C "_flush_" #f, K_##J, F_##J##_##f, h); }

// `kind` only forms the function name, while T chooses both the C type of `value` and the find
// instantiation. A row with kind k and T = REAL gives C_find_k with a double value, calling
// find<VType::REAL>. The feature arrives as text at run time, not as an F_ constant, so a wrong
// feature name cannot be caught at compile time.
#define REPO_FIND(J, C, kind, T)                                                                     \
  REPO_EXPORT int C##_find_##kind(int extent, const char* feature, MD_C_PARAM(T(value)),             \
                                  unsigned char includeSubtypes) {                                   \
    return find<VType::T>(#C "_find_" #kind, K_##J, extent, feature, value, includeSubtypes);       \
  }

// The variadic parameter absorbs whatever REPO_ROW_ passes on after the kind, even nothing. The C
// function carries the _UTF8 suffix although the native method in SHAPE_FIND_CHAR does not.
#define REPO_FIND_CHAR(J, C, ...)                                                                    \
  REPO_EXPORT int C##_find_char_UTF8(int extent, const char* feature, const char* value,             \
                                     unsigned char includeSubtypes) {                                \
    return find<VType::CHAR>(#C "_find_char_UTF8", K_##J, extent, feature, value, includeSubtypes); \
  }

// Unlike the other finds, findName receives no class constant, only the function's name, the
// extent and the text. Rows of this kind in two classes would thus run the same search under
// different names.
#define REPO_FIND_NAME(J, C, ...) \
  REPO_EXPORT int C##_find_name(int extent, const char* name) { return findName(#C "_find_name", extent, name); }

// Each parameter arrives as TYPE(name) and is expanded twice: INT(h), STRING(s) becomes `int h,
// const char* s` in the signature and `h, s` in the call. The argument types then select the
// matching construct, so a row with a new signature needs one that accepts it. MD_NARGS counts no
// further than ten parameters.
#define REPO_CONSTRUCT(J, C, ...)                                                                    \
  REPO_EXPORT void C##_construct(MD_LIST(MD_C_PARAM, __VA_ARGS__)) {                                 \
    construct(#C "_construct", K_##J, MD_LIST(MD_NAME, __VA_ARGS__));                               \
  }

// An operation has its own function in namespace ops, named C_op, and a row without one fails to
// compile. The type of `call` is derived from that function at compile time. The object is never
// mentioned again, hence maybe_unused, but it must stay a named local: it is built before the
// operation starts and destroyed only after the result has been computed.
#define REPO_OP(J, C, R, op, ...)                                                                    \
  REPO_EXPORT MD_C_RESULT_##R C##_##op(MD_LIST(MD_C_PARAM, __VA_ARGS__)) {                           \
    [[maybe_unused]] ops::LockOf<&ops::C##_##op>::type call;                                                       \
    return ops::C##_##op(MD_LIST(MD_NAME, __VA_ARGS__));                                            \
  }

// ---- cast, init, duplicate and find_all of every class ----

#define REPO_LIFECYCLE_(J, C)                                                                        \
  REPO_EXPORT int castTo##C(int h) { return castTo("castTo" #C, K_##J, h); }                        \
  REPO_EXPORT int init##C(int extent) { return init("init" #C, K_##J, extent); }                    \
  REPO_EXPORT int C##_duplicate(int h, int extent) { return duplicate(#C "_duplicate", K_##J, h, extent); } \
  REPO_EXPORT int C##_find_all(int extent, unsigned char includeSubtypes) {                          \
    return findAll(#C "_find_all", K_##J, extent, includeSubtypes);                                 \
  }

// The parameter list must match what MODEL_ELEMENT_TYPES passes for each type. `~` fills the
// places of ctx and E, which no definition here uses. As `abs` is ignored too, init and duplicate
// are generated for every class alike, and any distinction between classes has to be made at run
// time from the K_ constant.
#define REPO_CLASS_(ctx, J, C, code, abs, supers) \
  MODEL_##J(REPO_ROW_, ~, J, C)                   \
  REPO_LIFECYCLE_(J, C)
// This one expansion defines everything but the collection functions: 1,082 less 13 * 39 = 507
// leaves 575, of which 4 * 39 = 156 are lifecycle functions and 419 come from rows. The header
// expands the same rows, so a new row appears in both, whereas a new kind needs a SHAPE_ macro
// there and a REPO_ macro here.
MODEL_ELEMENT_TYPES(REPO_CLASS_, ~)

// ---- the 13 collection functions of each element type ----

#define REPO_COLLECTION_FN_(method, cfn, code) REPO_##method(cfn, (code - kFirstCode))
#define REPO_COLLECTION_METHOD_(J, method, mj, prefix, suffix, jparams, cparams) \
  MODEL_COLLECTION_FUNCTIONS(REPO_COLLECTION_FN_, prefix, suffix, method)

#define REPO_xModelSet_init(cfn, type) \
  REPO_EXPORT int cfn(int first, const char* text) { return collectionInit(#cfn, type, CollectionKind::Set, first, text, true); }
#define REPO_xModelArray_init(cfn, type) \
  REPO_EXPORT int cfn(int first, const char* text) { return collectionInit(#cfn, type, CollectionKind::Array, first, text, false); }
#define REPO_xModelList_init(cfn, type)                                                         \
  REPO_EXPORT int cfn(int first, const char* text, unsigned char unique) {                      \
    return collectionInit(#cfn, type, CollectionKind::List, first, text, unique != 0);          \
  }
#define REPO_COPY_(cfn, type) REPO_EXPORT int cfn(int c) { return collectionCopy(#cfn, type, c); }
#define REPO_xModelSet_copy REPO_COPY_
#define REPO_xModelArray_copy REPO_COPY_
#define REPO_xModelList_copy REPO_COPY_
#define REPO_LOOKUP_AT_(cfn, type) \
  REPO_EXPORT int cfn(int c, int index) { return collectionLookupAt(#cfn, type, c, index); }
#define REPO_xModelSet_lookupAt REPO_LOOKUP_AT_
#define REPO_xModelArray_lookupAt REPO_LOOKUP_AT_
#define REPO_xModelList_lookupAt REPO_LOOKUP_AT_
#define REPO_xModelSet_getUnion(cfn, type) \
  REPO_EXPORT int cfn(int a, int b) { return collectionUnion(#cfn, type, a, b); }
#define REPO_xModelSet_getIntersection(cfn, type) \
  REPO_EXPORT int cfn(int a, int b) { return collectionIntersection(#cfn, type, a, b); }
#define REPO_xModelList_first(cfn, type) REPO_EXPORT int cfn(int c) { return collectionFirst(#cfn, type, c); }
#define REPO_xModelList_last(cfn, type) REPO_EXPORT int cfn(int c) { return collectionLast(#cfn, type, c); }

MODEL_COLLECTION_METHODS(REPO_COLLECTION_METHOD_)
