// What every C function of the library does around its work: take the lock,
// and note why a call is rejected.
#ifndef REPOSITORY_CALL_HPP
#define REPOSITORY_CALL_HPP

#include <cstdint>

#include "store.hpp"

#define REPO_EXPORT extern "C" __attribute__((visibility("default")))

namespace repo {

// Forgets the reason of the thread's previous call; done on entry to every call.
void clearRejection();
// Notes why the current call is rejected (and traces it when asked to).
void reject(const char* function, const char* argument, const char* why);
void reject(const char* function, const char* argument, long long value, const char* why);
// Notes a reason worded in full by the caller.
void rejectText(const char* reason);

struct ReadCall {
  ReadCall() {
    clearRejection();
    store().lock.lockShared();
  }
  ~ReadCall() { store().lock.unlockShared(); }
  ReadCall(const ReadCall&) = delete;
  ReadCall& operator=(const ReadCall&) = delete;
};

struct WriteCall {
  WriteCall() {
    clearRejection();
    store().lock.lock();
  }
  ~WriteCall() { store().lock.unlock(); }
  WriteCall(const WriteCall&) = delete;
  WriteCall& operator=(const WriteCall&) = delete;
};

// The object `h` when it is an instance of `cls`; otherwise notes why not.
Object* objectOf(const char* function, const char* argument, int32_t h, int cls);

// A new text copy for the caller (released with destructString), or NULL.
char* copyText(const char* text);

}  // namespace repo

#endif
