// Rejection reasons, kept per thread.
#include "call.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "repository_extensions.h"

namespace repo {
namespace {

// A longer reason is cut to 255 characters and its closing zero.
constexpr size_t kReasonBytes = 256;

// The environment is read once, at the first rejection in the process, and later changes have no
// effect. Being set is enough, even to an empty value.
bool tracing() {
  static const bool on = std::getenv("MODEL_REPOSITORY_TRACE") != nullptr;
  return on;
}

// The thread's reason buffer, made at its first rejection (released at its exit).
char* reasonBuffer() {
  if (!tState.reason) {
    // The zeroed block is a valid empty string from the start, before any reason is written.
    tState.reason = static_cast<char*>(std::calloc(1, kReasonBytes));
    if (!tState.reason) std::abort();
    watchThreadExit();
  }
  return tState.reason;
}

// Callers write the buffer first, so when the counter rises the matching reason can already be
// read.
void noted(const char* reason) {
  ++tState.rejections;
  if (tracing()) std::fprintf(stderr, "model repository: rejected %s\n", reason);
}

}  // namespace

void reject(const char* function, const char* argument, const char* why) {
  char* r = reasonBuffer();
  std::snprintf(r, kReasonBytes, "%s: %s %s", function, argument, why);
  noted(r);
}

// With the value 7 a release that fails reads: ModelRepository_release: collection 7 names
// nothing.
void reject(const char* function, const char* argument, long long value, const char* why) {
  char* r = reasonBuffer();
  std::snprintf(r, kReasonBytes, "%s: %s %lld %s", function, argument, value, why);
  noted(r);
}

void rejectNoRoom(const char* function, const char* why) {
  char* r = reasonBuffer();
  std::snprintf(r, kReasonBytes, "%s: %s", function, why);
  noted(r);
}

void rejectText(const char* reason) {
  char* r = reasonBuffer();
  std::snprintf(r, kReasonBytes, "%s", reason);
  noted(r);
}

void rejectObject(const char* function, const char* argument, int32_t h, int cls) {
  const Store& s = store();
  const Object* o = s.object(h);
  if (!o) return reject(function, argument, h, s.collection(h) ? "is a collection, not an object" : "names no object");
  char* r = reasonBuffer();
  if (o->extent < 0)
    std::snprintf(r, kReasonBytes, "%s: %s %d is an object of model extent %d, not a %s", function, argument, h,
                  o->extent, s.mm.classes[cls].name);
  else
    std::snprintf(r, kReasonBytes, "%s: %s %d is a %s, not a %s", function, argument, h, s.mm.classes[o->cls].name,
                  s.mm.classes[cls].name);
  noted(r);
}

int32_t newCollection(const char* function, int elementType, CollectionKind kind, std::vector<int32_t> items) {
  // The items are moved into the store, and on failure the store has left its reason in the
  // thread's shortage text.
  int32_t h = store().createCollection(elementType, kind, std::move(items));
  if (!h) rejectNoRoom(function, tState.shortage);
  return h;
}

char* copyText(const char* text) {
  if (!text) return nullptr;
  // The length includes the closing zero. NULL comes back both for NULL text and when memory runs
  // out.
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace repo

REPO_EXPORT const char* ModelRepository_lastRejection(void) {
  // The pointer leads into the thread's own buffer, so the next rejection overwrites what it
  // shows. Before the first rejection the answer is an empty string, never NULL.
  const char* r = repo::tState.reason;
  return r ? r : "";
}
