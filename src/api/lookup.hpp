// What the natives of libModel_api share: finding a repository extension at
// run time in the model interface library behind libModel_java, and the
// String of a UTF-8 text.
#ifndef MODEL_API_LOOKUP_HPP
#define MODEL_API_LOOKUP_HPP

#include <jni.h>

namespace model_api {

// The address of the extension function of that name, or null when the
// library behind libModel_java gives none.
void* findExtension(const char* name);

// A String from UTF-8 (or the modified UTF-8 the repository keeps); a
// malformed byte becomes U+FFFD.
jstring utf8String(JNIEnv* env, const char* text);

}  // namespace model_api

#endif
