// The benchmark's own JNI library: trivial native methods, the yardstick
// for what a JNI call of each signature costs before the bridge does
// anything.  The setters keep what they are given in a plain global (so the
// call is not empty) and do nothing else; the String one borrows and gives
// back the UTF-8 chars exactly as the bridge does for a String argument.
#include <jni.h>

namespace {
int held;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvo_bench_EmptyNative_f(JNIEnv*, jclass, jint x) {
  return x + 1;
}

// An int set's signature: (handle, value).
extern "C" JNIEXPORT void JNICALL Java_com_orvo_bench_EmptyNative_setInt(JNIEnv*, jclass, jint h, jint v) {
  held = h + v;
}

// A String set's signature: (handle, text), the text borrowed with
// GetStringUTFChars and released, as bridge.hpp's Argument<jstring> does.
extern "C" JNIEXPORT void JNICALL Java_com_orvo_bench_EmptyNative_setString(JNIEnv* env, jclass, jint h, jstring s) {
  if (s == nullptr) return;
  const char* text = env->GetStringUTFChars(s, nullptr);
  if (text == nullptr) return;
  held = h + text[0];
  env->ReleaseStringUTFChars(s, text);
}
