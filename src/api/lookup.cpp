// Finding the repository extensions at run time, for every native of
// libModel_api (lookup.hpp).
#include "lookup.hpp"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace model_api {

namespace {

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
void* bridgeHandle() {
  void* handle = dlopen("libModel_java.so", RTLD_NOLOAD | RTLD_LAZY);
  if (!handle) {
    std::string path;
    dl_iterate_phdr(find_bridge, &path);
    if (!path.empty()) handle = dlopen(path.c_str(), RTLD_NOLOAD | RTLD_LAZY);
  }
  return handle;
}

}  // namespace

void* findExtension(const char* name) {
  static void* const bridge = bridgeHandle();
  void* p = bridge ? dlsym(bridge, name) : nullptr;
  return p ? p : dlsym(RTLD_DEFAULT, name);
}

// A String from UTF-8 (or the modified UTF-8 the repository keeps): decoded
// by hand, since NewStringUTF must not be given malformed bytes; a malformed
// byte becomes U+FFFD.
jstring utf8String(JNIEnv* env, const char* text) {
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

}  // namespace model_api
