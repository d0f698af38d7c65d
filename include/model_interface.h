/*
 * The model interface library: every repository operation, as plain C
 * functions.  The declarations are expanded from the class description:
 * one function per native method of an element class, and for each of the
 * 39 element types one function per collection method.
 *
 * Types at the boundary: handles, counts and codes are int; flags are
 * unsigned char (0 or 1); texts are NUL-terminated UTF-8 (the JNI modified
 * form); a text result is owned by the caller and released with
 * destructString (repository_support.h), NULL meaning no value.
 */
#ifndef MODEL_INTERFACE_H
#define MODEL_INTERFACE_H

#include "model_shapes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MI_DECLARE_ENTRY(J, R, method, method_jni, cfn, ...) \
  MD_C_RESULT_##R cfn(MD_LIST(MD_C_PARAM, __VA_ARGS__));
MODEL_ALL_ENTRIES(MI_DECLARE_ENTRY)

#define MI_DECLARE_COLLECTION_FUNCTION(cparams, cfn, code) \
  int cfn(MD_LIST(MD_C_PARAM, MD_UNPACK cparams));
#define MI_DECLARE_COLLECTION_METHOD(J, method, method_jni, prefix, suffix, jparams, cparams) \
  MODEL_COLLECTION_FUNCTIONS(MI_DECLARE_COLLECTION_FUNCTION, prefix, suffix, cparams)
MODEL_COLLECTION_METHODS(MI_DECLARE_COLLECTION_METHOD)

#undef MI_DECLARE_ENTRY
#undef MI_DECLARE_COLLECTION_FUNCTION
#undef MI_DECLARE_COLLECTION_METHOD

#ifdef __cplusplus
}
#endif

#endif
