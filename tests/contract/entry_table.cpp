/*
 * Expands the macro lists of the class description into two tables, one of callable entry points
 * and one of element types. Each list of functions is expanded twice, first to declare the
 * exported symbols and then, in make_entries, to build a row from each. A row stores its function
 * as a plain void (*)(), which loses the signature; the invoker stored beside it is a template
 * instance that still knows the signature and casts the pointer back. Callers go through
 * Entry::call, which hands the row to its own invoker, so both pointers of a row must come from
 * the same symbol.
 */
#include "entry_table.hpp"

#include <cstring>
#include <type_traits>
#include <utility>

#include "model_shapes.h"

// ---- the exported functions, declared from the description ----

#define CT_JNI_TYPE_VOID void
#define CT_JNI_TYPE_INT jint
#define CT_JNI_TYPE_BOOL jboolean
#define CT_JNI_TYPE_STRING jstring
#define CT_JNI_TYPE_REAL jdouble
#define CT_JNI_TYPE_CHAR jchar
// A parameter is written as KIND(name), so pasting the prefix on makes another macro call:
// INT(count) turns into CT_JNI_PARAM_INT(count), which gives jint.
#define CT_JNI_PARAM(p) CT_JNI_PARAM_##p
#define CT_JNI_PARAM_INT(n) jint
#define CT_JNI_PARAM_BOOL(n) jboolean
#define CT_JNI_PARAM_STRING(n) jstring
#define CT_JNI_PARAM_REAL(n) jdouble
#define CT_JNI_PARAM_CHAR(n) jchar
#define CT_JNI_PARAM_IGNORED(n) jint
#define CT_JNI_PARAM_CODE(n) jint

// C linkage leaves the types out of the symbol, so the linker does not compare these declarations
// with the definitions.
#define CT_DECLARE(J, R, method, method_jni, cfn, ...)                         \
  JNIEXPORT CT_JNI_TYPE_##R JNICALL Java_com_orvo_Model_##J##_##method_jni(     \
      JNIEnv*, jclass, MD_LIST(CT_JNI_PARAM, __VA_ARGS__));
// jparams is one parenthesised argument, because its bare commas would split it into several.
#define CT_DECLARE_COLLECTION(J, method, method_jni, prefix, suffix, jparams, cparams) \
  JNIEXPORT jint JNICALL Java_com_orvo_Model_##J##_##method_jni(                       \
      JNIEnv*, jclass, MD_LIST(CT_JNI_PARAM, MD_UNPACK jparams));

extern "C" {
MODEL_ALL_ENTRIES(CT_DECLARE)
MODEL_COLLECTION_METHODS(CT_DECLARE_COLLECTION)
}

namespace contract {
namespace {

// Left undefined on purpose of the specialisations below: a parameter type without one fails to
// build instead of reading the wrong member of the union.
template <class T>
T java_arg(const jvalue& v);
template <>
jint java_arg<jint>(const jvalue& v) { return v.i; }
template <>
jboolean java_arg<jboolean>(const jvalue& v) { return v.z; }
template <>
jdouble java_arg<jdouble>(const jvalue& v) { return v.d; }
template <>
jchar java_arg<jchar>(const jvalue& v) { return v.c; }
template <>
jstring java_arg<jstring>(const jvalue& v) { return static_cast<jstring>(v.l); }

void store(jvalue& r, jint v) { r.i = v; }
void store(jvalue& r, jboolean v) { r.z = v; }
void store(jvalue& r, jdouble v) { r.d = v; }
void store(jvalue& r, jchar v) { r.c = v; }
void store(jvalue& r, jstring v) { r.l = v; }

template <class R, class... P, size_t... I>
jvalue invoke_with(const Entry& e, JNIEnv* env, jclass cls, const jvalue* args, std::index_sequence<I...>) {
  const auto function = reinterpret_cast<R(JNICALL*)(JNIEnv*, jclass, P...)>(e.function);
  jvalue result;
  // A void function stores nothing, so its caller gets this zeroed value.
  std::memset(&result, 0, sizeof result);
  // The choice is made at compile time because a void call cannot be passed to store.
  if constexpr (std::is_void_v<R>)
    function(env, cls, java_arg<P>(args[I])...);
  else
    store(result, function(env, cls, java_arg<P>(args[I])...));
  return result;
}

template <class R, class... P>
jvalue invoke(const Entry& e, JNIEnv* env, jclass cls, const jvalue* args) {
  return invoke_with<R, P...>(e, env, cls, args, std::index_sequence_for<P...>());
}

// The function pointer serves only to deduce R and P; its value is not used.
template <class R, class... P>
Invoke invoker_for(R(JNICALL*)(JNIEnv*, jclass, P...)) {
  return &invoke<R, P...>;
}

// A function pointer may be cast to another function pointer type and back unchanged, but must be
// called through its real type, which invoke_with restores.
template <class R, class... P>
void (*generic(R(JNICALL* f)(JNIEnv*, jclass, P...)))() {
  return reinterpret_cast<void (*)()>(f);
}

#define CT_KIND(p) CT_KIND_##p
#define CT_KIND_INT(n) Kind::Int
#define CT_KIND_BOOL(n) Kind::Bool
#define CT_KIND_STRING(n) Kind::String
#define CT_KIND_REAL(n) Kind::Real
#define CT_KIND_CHAR(n) Kind::Char
// Ignored and Code are both jint in the signature; only the kind lets a test tell them from an
// ordinary Int.
#define CT_KIND_IGNORED(n) Kind::Ignored
#define CT_KIND_CODE(n) Kind::Code
#define CT_RESULT_VOID Kind::Void
#define CT_RESULT_INT Kind::Int
#define CT_RESULT_BOOL Kind::Bool
#define CT_RESULT_STRING Kind::String
#define CT_RESULT_REAL Kind::Real
#define CT_RESULT_CHAR Kind::Char

#define CT_SYMBOL(J, method_jni) "Java_com_orvo_Model_" #J "_" #method_jni

// Rows of the element classes come first, then those of the collection classes. Entry gives
// result, function and invoke no defaults, so each row macro has to set all three. Collection rows
// leave c_function empty, which is what Entry::collection() tests.
std::vector<Entry> make_entries() {
  std::vector<Entry> rows;
#define CT_ROW(J, R, name, name_jni, cfn, ...)                           \
  {                                                                       \
    Entry e;                                                              \
    e.java_class = #J;                                                    \
    e.method = #name;                                                       \
    e.symbol = CT_SYMBOL(J, name_jni);                                      \
    e.c_function = #cfn;                                                  \
    e.params = {MD_LIST(CT_KIND, __VA_ARGS__)};                           \
    e.result = CT_RESULT_##R;                                             \
    e.function = generic(&Java_com_orvo_Model_##J##_##name_jni);          \
    e.invoke = invoker_for(&Java_com_orvo_Model_##J##_##name_jni);        \
    rows.push_back(std::move(e));                                         \
  }
  MODEL_ALL_ENTRIES(CT_ROW)
#define CT_COLLECTION_ROW(J, name, name_jni, prefix, suffix, jparams, cparams)     \
  {                                                                               \
    Entry e;                                                                      \
    e.java_class = #J;                                                            \
    e.method = #name;                                                               \
    e.symbol = CT_SYMBOL(J, name_jni);                                              \
    e.c_prefix = #prefix;                                                         \
    e.c_suffix = #suffix;                                                         \
    e.params = {MD_LIST(CT_KIND, MD_UNPACK jparams)};                             \
    e.collection_c_params = {MD_LIST(CT_KIND, MD_UNPACK cparams)};                \
    e.result = Kind::Int;                                                         \
    e.function = generic(&Java_com_orvo_Model_##J##_##name_jni);                  \
    e.invoke = invoker_for(&Java_com_orvo_Model_##J##_##name_jni);                \
    rows.push_back(std::move(e));                                                 \
  }
  MODEL_COLLECTION_METHODS(CT_COLLECTION_ROW)
  return rows;
}

}  // namespace

// Built on the first call and kept until the program ends, so references to rows stay valid.
const std::vector<Entry>& entries() {
  static const std::vector<Entry> rows = make_entries();
  return rows;
}

const std::vector<ElementType>& element_types() {
#define CT_TYPE(ctx, J, C, code, ...) {#J, #C, code},
  static const std::vector<ElementType> types = {MODEL_ELEMENT_TYPES(CT_TYPE, _)};
  return types;
}

}  // namespace contract
