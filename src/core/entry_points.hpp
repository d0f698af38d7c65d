// Macros that turn the class description into exported JNI entry points,
// each one function that hands its arguments to bridge::run.
#ifndef ENTRY_POINTS_HPP
#define ENTRY_POINTS_HPP

#include "bridge.hpp"
#include "model_interface.h"
#include "model_shapes.h"

#define BRIDGE_JNI_TYPE_VOID void
#define BRIDGE_JNI_TYPE_INT jint
#define BRIDGE_JNI_TYPE_BOOL jboolean
#define BRIDGE_JNI_TYPE_STRING jstring
#define BRIDGE_JNI_TYPE_REAL jdouble
#define BRIDGE_JNI_TYPE_CHAR jchar

#define BRIDGE_JNI_PARAM(p) BRIDGE_JNI_PARAM_##p
#define BRIDGE_JNI_PARAM_INT(n) jint n
#define BRIDGE_JNI_PARAM_BOOL(n) jboolean n
#define BRIDGE_JNI_PARAM_STRING(n) jstring n
#define BRIDGE_JNI_PARAM_REAL(n) jdouble n
#define BRIDGE_JNI_PARAM_CHAR(n) jchar n
#define BRIDGE_JNI_PARAM_IGNORED(n) jint
#define BRIDGE_JNI_PARAM_CODE(n) jint n

// One native method of an element class: always the same C function.
#define BRIDGE_ENTRY(J, R, method, method_jni, cfn, ...)                          \
  JNIEXPORT BRIDGE_JNI_TYPE_##R JNICALL Java_com_orvo_Model_##J##_##method_jni(    \
      JNIEnv* env, jclass, MD_LIST(BRIDGE_JNI_PARAM, __VA_ARGS__)) {               \
    return bridge::run<BRIDGE_JNI_TYPE_##R>(env, [] { return &cfn; },              \
                                            MD_LIST(MD_NAME, __VA_ARGS__));        \
  }

// All native methods of one element class.
#define BRIDGE_CLASS(J, C) MODEL_ENTRIES(BRIDGE_ENTRY, J, C)

// One native method of a collection class: the element type code chooses
// one of 39 C functions; any other code chooses none, and 0 is returned.
#define BRIDGE_COLLECTION_CASE(unused, cfn, code) \
  case code:                                      \
    return &cfn;
#define BRIDGE_COLLECTION_ENTRY(J, method, method_jni, prefix, suffix, jparams, cparams)        \
  JNIEXPORT jint JNICALL Java_com_orvo_Model_##J##_##method_jni(                               \
      JNIEnv* env, jclass, MD_LIST(BRIDGE_JNI_PARAM, MD_UNPACK jparams)) {                     \
    return bridge::run<jint>(                                                                  \
        env,                                                                                   \
        [code]() -> decltype(&prefix##Modelany##suffix) {                                      \
          switch (code) { MODEL_COLLECTION_FUNCTIONS(BRIDGE_COLLECTION_CASE, prefix, suffix, _) } \
          return nullptr;                                                                      \
        },                                                                                     \
        MD_LIST(MD_NAME, MD_UNPACK cparams));                                                  \
  }

#endif
