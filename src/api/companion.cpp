// libModel_api: the natives of com.orvo.mof.Companion, the Java API's window
// on the repository extensions (include/repository_extensions.h).
//
// The extensions are looked up at run time in whichever model interface
// library stands behind libModel_java, so that this library loads behind
// any implementation: a function the library does not give is reported
// missing (Companion.features), and Java decides what to do without it.
// This library links no model interface library itself.
#include <jni.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
};

// Finds the path of the loaded libModel_java among the process's objects.
int find_bridge(dl_phdr_info* info, size_t, void* out) {
  const char* name = info->dlpi_name;
  const char* wanted = "/libModel_java.so";
  size_t n = std::strlen(name), w = std::strlen(wanted);
  if (n >= w && std::strcmp(name + n - w, wanted) == 0) {
    *static_cast<std::string*>(out) = name;
    return 1;
  }
  return 0;
}

// The JVM opens libModel_java with local scope: its dependencies, the model
// interface library among them, are not in the global scope, so the lookup
// goes through a handle of libModel_java, which searches its dependencies.
void* bridge_handle() {
  void* handle = dlopen("libModel_java.so", RTLD_NOLOAD | RTLD_LAZY);
  if (!handle) {
    std::string path;
    dl_iterate_phdr(find_bridge, &path);
    if (!path.empty()) handle = dlopen(path.c_str(), RTLD_NOLOAD | RTLD_LAZY);
  }
  return handle;
}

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
  jint features = 0;

  template <class F>
  void find(void* handle, F& slot, const char* name, jint bit) {
    void* p = handle ? dlsym(handle, name) : nullptr;
    if (!p) p = dlsym(RTLD_DEFAULT, name);
    slot = reinterpret_cast<F>(p);
    if (p) features |= bit;
  }

  Extensions() {
    void* h = bridge_handle();
    find(h, lastRejection, "ModelRepository_lastRejection", LAST_REJECTION);
    find(h, rejectionCount, "ModelRepository_rejectionCount", REJECTION_COUNT);
    find(h, rejectionCounter, "ModelRepository_rejectionCounter", REJECTION_COUNTER);
    find(h, release, "ModelRepository_release", RELEASE);
    find(h, remove, "ModelRepository_delete", DELETE);
    find(h, dropExtent, "ModelRepository_dropExtent", DROP_EXTENT);
    find(h, extents, "ModelRepository_extents", EXTENTS);
    find(h, verify, "ModelRepository_verify", VERIFY);
    find(h, verifyExtent, "ModelRepository_verifyExtent", VERIFY_EXTENT);
    find(h, writeEpoch, "ModelRepository_writeEpoch", WRITE_EPOCH);
    find(h, writeStamps, "ModelRepository_writeStamps", WRITE_STAMPS);
    find(h, writeStampChunkBits, "ModelRepository_writeStampChunkBits", WRITE_STAMPS);
    find(h, lastWarnings, "ModelRepository_lastWarnings", LAST_WARNINGS);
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

// A String from UTF-8 (or the modified UTF-8 the repository keeps): decoded
// by hand, since NewStringUTF must not be given malformed bytes; a malformed
// byte becomes U+FFFD.
jstring utf8_string(JNIEnv* env, const char* text) {
  std::vector<jchar> out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned c = *p, need = 0;
    if (c < 0x80) need = 0;
    else if ((c & 0xE0) == 0xC0) need = 1, c &= 0x1F;
    else if ((c & 0xF0) == 0xE0) need = 2, c &= 0x0F;
    else if ((c & 0xF8) == 0xF0) need = 3, c &= 0x07;
    else { out.push_back(0xFFFD); ++p; continue; }
    unsigned i = 1;
    for (; i <= need && (p[i] & 0xC0) == 0x80; ++i) c = (c << 6) | (p[i] & 0x3F);
    if (i <= need) { out.push_back(0xFFFD); p += i; continue; }
    p += need + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(jchar(0xD800 + (c >> 10)));
      out.push_back(jchar(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(jchar(c));
    }
  }
  return env->NewString(out.data(), jsize(out.size()));
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_orvo_mof_Companion_features(JNIEnv*, jclass) {
  return extensions().features;
}

JNIEXPORT jstring JNICALL Java_com_orvo_mof_Companion_lastRejection(JNIEnv* env, jclass) {
  const auto f = extensions().lastRejection;
  const char* text = f ? f() : nullptr;
  return text ? utf8_string(env, text) : nullptr;
}

// The warnings of the calling thread's last read, one per line; "" without
// the function.
JNIEXPORT jstring JNICALL Java_com_orvo_mof_Companion_lastWarnings(JNIEnv* env, jclass) {
  const auto f = extensions().lastWarnings;
  const char* text = f ? f() : nullptr;
  return utf8_string(env, text ? text : "");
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

}  // extern "C"
