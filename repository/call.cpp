// Rejection reasons, kept per thread.
#include "call.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "repository_debug.h"

namespace repo {
namespace {

thread_local char lastReason[256];

bool tracing() {
  static const bool on = std::getenv("MODEL_REPOSITORY_TRACE") != nullptr;
  return on;
}

void noted() {
  if (tracing()) std::fprintf(stderr, "model repository: rejected %s\n", lastReason);
}

}  // namespace

void clearRejection() { lastReason[0] = '\0'; }

void reject(const char* function, const char* argument, const char* why) {
  std::snprintf(lastReason, sizeof lastReason, "%s: %s %s", function, argument, why);
  noted();
}

void reject(const char* function, const char* argument, long long value, const char* why) {
  std::snprintf(lastReason, sizeof lastReason, "%s: %s %lld %s", function, argument, value, why);
  noted();
}

void rejectText(const char* reason) {
  std::snprintf(lastReason, sizeof lastReason, "%s", reason);
  noted();
}

Object* objectOf(const char* function, const char* argument, int32_t h, int cls) {
  const Store& s = store();
  Object* o = s.object(h);
  if (!o) {
    reject(function, argument, h, s.collection(h) ? "is a collection, not an object" : "names no object");
    return nullptr;
  }
  if (!s.mm.isA(o->cls, cls)) {
    std::snprintf(lastReason, sizeof lastReason, "%s: %s %d is a %s, not a %s", function, argument, h,
                  s.mm.classes[o->cls].name, s.mm.classes[cls].name);
    noted();
    return nullptr;
  }
  return o;
}

char* copyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace repo

REPO_EXPORT const char* ModelRepository_lastRejection(void) { return repo::lastReason; }
