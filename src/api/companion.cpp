// libModel_api: the natives of com.orvo.mof.Companion, the Java API's window
// on the repository extensions (include/repository_extensions.h).
//
// The extensions are looked up at run time in whichever model interface
// library stands behind libModel_java, so that this library loads behind
// any implementation: a function the library does not give is reported
// missing (Companion.features), and Java decides what to do without it.
// This library links no model interface library itself.
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lookup.hpp"
#include "repository_extensions.h"

namespace {

// Bits of Companion.features(), in the order of the header.
enum Feature : jint {
  LAST_REJECTION = 1 << 0,
  REJECTION_COUNT = 1 << 1,
  REJECTION_COUNTER = 1 << 2,
  RELEASE = 1 << 3,
  DELETE = 1 << 4,
  DROP_EXTENT = 1 << 5,
  EXTENTS = 1 << 6,
  VERIFY = 1 << 7,
  VERIFY_EXTENT = 1 << 8,
  WRITE_EPOCH = 1 << 9,
  WRITE_STAMPS = 1 << 10,  // both functions of the stamps
  LAST_WARNINGS = 1 << 11,
  WRITE_ECORE = 1 << 12,
  READ_ECORE = 1 << 13,
};

struct Extensions {
  decltype(&ModelRepository_lastRejection) lastRejection = nullptr;
  decltype(&ModelRepository_rejectionCount) rejectionCount = nullptr;
  decltype(&ModelRepository_rejectionCounter) rejectionCounter = nullptr;
  decltype(&ModelRepository_release) release = nullptr;
  decltype(&ModelRepository_delete) remove = nullptr;
  decltype(&ModelRepository_dropExtent) dropExtent = nullptr;
  decltype(&ModelRepository_extents) extents = nullptr;
  decltype(&ModelRepository_verify) verify = nullptr;
  decltype(&ModelRepository_verifyExtent) verifyExtent = nullptr;
  decltype(&ModelRepository_writeEpoch) writeEpoch = nullptr;
  decltype(&ModelRepository_writeStamps) writeStamps = nullptr;
  decltype(&ModelRepository_writeStampChunkBits) writeStampChunkBits = nullptr;
  decltype(&ModelRepository_lastWarnings) lastWarnings = nullptr;
  decltype(&ModelRepository_writeEcore) writeEcore = nullptr;
  decltype(&ModelRepository_readEcore) readEcore = nullptr;
  jint features = 0;

  template <class F>
  void find(F& slot, const char* name, jint bit) {
    void* p = model_api::findExtension(name);
    slot = reinterpret_cast<F>(p);
    if (p) features |= bit;
  }

  Extensions() {
    find(lastRejection, "ModelRepository_lastRejection", LAST_REJECTION);
    find(rejectionCount, "ModelRepository_rejectionCount", REJECTION_COUNT);
    find(rejectionCounter, "ModelRepository_rejectionCounter", REJECTION_COUNTER);
    find(release, "ModelRepository_release", RELEASE);
    find(remove, "ModelRepository_delete", DELETE);
    find(dropExtent, "ModelRepository_dropExtent", DROP_EXTENT);
    find(extents, "ModelRepository_extents", EXTENTS);
    find(verify, "ModelRepository_verify", VERIFY);
    find(verifyExtent, "ModelRepository_verifyExtent", VERIFY_EXTENT);
    find(writeEpoch, "ModelRepository_writeEpoch", WRITE_EPOCH);
    find(writeStamps, "ModelRepository_writeStamps", WRITE_STAMPS);
    find(writeStampChunkBits, "ModelRepository_writeStampChunkBits", WRITE_STAMPS);
    find(lastWarnings, "ModelRepository_lastWarnings", LAST_WARNINGS);
    find(writeEcore, "ModelRepository_writeEcore", WRITE_ECORE);
    find(readEcore, "ModelRepository_readEcore", READ_ECORE);
    if (!writeStamps || !writeStampChunkBits) {
      writeStamps = nullptr, writeStampChunkBits = nullptr;
      features &= ~WRITE_STAMPS;
    }
  }
};

const Extensions& extensions() {
  static const Extensions found;
  return found;
}

// A path as the file system takes it: the String's modified UTF-8.
class PathChars {
 public:
  PathChars(JNIEnv* env, jstring path) : env_(env), path_(path), chars_(path ? env->GetStringUTFChars(path, nullptr) : nullptr) {}
  ~PathChars() {
    if (chars_) env_->ReleaseStringUTFChars(path_, chars_);
  }
  PathChars(const PathChars&) = delete;
  PathChars& operator=(const PathChars&) = delete;
  const char* get() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring path_;
  const char* chars_;
};

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_features(JNIEnv*, jclass) {
  return extensions().features;
}

JNIEXPORT jstring JNICALL Java_com_orvo_mof_Companion_lastRejection(JNIEnv* env, jclass) {
  const auto f = extensions().lastRejection;
  const char* text = f ? f() : nullptr;
  return text ? model_api::utf8String(env, text) : nullptr;
}

// The warnings of the calling thread's last read, one per line; "" without
// the function.
JNIEXPORT jstring JNICALL Java_com_orvo_mof_Companion_lastWarnings(JNIEnv* env, jclass) {
  const auto f = extensions().lastWarnings;
  const char* text = f ? f() : nullptr;
  return model_api::utf8String(env, text ? text : "");
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_rejectionCount(JNIEnv*, jclass) {
  const auto f = extensions().rejectionCount;
  return f ? jint(f()) : 0;
}

// The calling thread's count as a direct buffer of 4 bytes (native order);
// null without the function.
JNIEXPORT jobject JNICALL Java_com_orvo_mof_Companion_rejectionCounter(JNIEnv* env, jclass) {
  const auto f = extensions().rejectionCounter;
  const volatile unsigned* p = f ? f() : nullptr;
  return p ? env->NewDirectByteBuffer(const_cast<unsigned*>(p), sizeof *p) : nullptr;
}

// The write epoch as a direct buffer of 8 bytes; null without the function.
JNIEXPORT jobject JNICALL Java_com_orvo_mof_Companion_writeEpoch(JNIEnv* env, jclass) {
  const auto f = extensions().writeEpoch;
  const volatile uint64_t* p = f ? f() : nullptr;
  return p ? env->NewDirectByteBuffer(const_cast<uint64_t*>(p), sizeof *p) : nullptr;
}

// How many handles a chunk of write stamps covers, as a power of two; 0
// without the write stamps.
JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_writeStampChunkBits(JNIEnv*, jclass) {
  const auto f = extensions().writeStampChunkBits;
  return f ? jint(f()) : 0;
}

// The write stamps of chunk `chunk` as a direct buffer of 8 bytes a handle;
// null while the chunk does not exist, or without the write stamps.
JNIEXPORT jobject JNICALL Java_com_orvo_mof_Companion_writeStamps(JNIEnv* env, jclass, jint chunk) {
  const auto f = extensions().writeStamps;
  const volatile uint64_t* p = f ? f(chunk) : nullptr;
  if (!p) return nullptr;
  const jlong bytes = jlong(sizeof(uint64_t)) << extensions().writeStampChunkBits();
  return env->NewDirectByteBuffer(const_cast<uint64_t*>(p), bytes);
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_release(JNIEnv*, jclass, jint collection) {
  const auto f = extensions().release;
  return f ? f(collection) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_delete(JNIEnv*, jclass, jint element) {
  const auto f = extensions().remove;
  return f ? f(element) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_dropExtent(JNIEnv*, jclass, jint extent) {
  const auto f = extensions().dropExtent;
  return f ? f(extent) : -1;
}

// The extents in use, or null without the function.
JNIEXPORT jintArray JNICALL Java_com_orvo_mof_Companion_extents(JNIEnv* env, jclass) {
  const auto f = extensions().extents;
  if (!f) return nullptr;
  std::vector<int> out(64);
  for (;;) {
    int n = f(out.data(), int(out.size()));
    if (n < 0) n = 0;
    if (size_t(n) <= out.size()) {
      jintArray array = env->NewIntArray(n);
      if (array && n) env->SetIntArrayRegion(array, 0, n, out.data());
      return array;
    }
    out.resize(size_t(n));
  }
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_verify(JNIEnv*, jclass, jint element, jboolean deep) {
  const auto f = extensions().verify;
  return f ? f(element, deep ? 1 : 0) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_verifyExtent(JNIEnv*, jclass, jint extent) {
  const auto f = extensions().verifyExtent;
  return f ? f(extent) : 0;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_writeEcore(JNIEnv* env, jclass, jint package, jstring path) {
  const auto f = extensions().writeEcore;
  PathChars p(env, path);
  return f && p.get() ? f(package, p.get()) : -1;
}

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_readEcore(JNIEnv* env, jclass, jstring path, jint extent) {
  const auto f = extensions().readEcore;
  PathChars p(env, path);
  return f && p.get() ? f(p.get(), extent) : -1;
}

}  // extern "C"
