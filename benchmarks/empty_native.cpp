// The benchmark's own JNI library: one trivial native method, the yardstick
// for what a JNI call costs before the bridge does anything.
#include <jni.h>

extern "C" JNIEXPORT jint JNICALL Java_com_orvo_bench_EmptyNative_f(JNIEnv*, jclass, jint x) {
  return x + 1;
}
