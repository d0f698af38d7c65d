// What every C function of the library does around its work: take the lock,
// and note why a call is rejected.
#ifndef REPOSITORY_CALL_HPP
#define REPOSITORY_CALL_HPP

#include <cstdint>

#include "store.hpp"

#define REPO_EXPORT extern "C" __attribute__((visibility("default")))

namespace repo {

// Notes why the current call is rejected (and traces it when asked to).  The
// reason stays until the thread's next rejection: calls carried out leave it.
void reject(const char* function, const char* argument, const char* why);
void reject(const char* function, const char* argument, long long value, const char* why);
// Notes that there is no room for what the call would make: "function: why".
void rejectNoRoom(const char* function, const char* why);
// Notes a reason worded in full by the caller.
void rejectText(const char* reason);

// Each C function takes the lock once, through a ReadSection or a
// WriteSection (store.hpp).  A caller that holds the lock already (a package
// transfer) uses the operations' bodies (features.hpp, *Held).

// Notes why `h` is not an object of class `cls`.
void rejectObject(const char* function, const char* argument, int32_t h, int cls);

// The object `h` when it is an instance of `cls`; otherwise notes why not.
inline Object* objectOf(const char* function, const char* argument, int32_t h, int cls) {
  const Store& s = store();
  Object* o = s.object(h);
  if (__builtin_expect(o != nullptr && o->extent >= 0 && s.mofIsA(o->cls, cls), 1)) return o;
  rejectObject(function, argument, h, cls);
  return nullptr;
}

// A new free collection for the caller; 0, with the reason noted, when
// there is no room for it.
int32_t newCollection(const char* function, int elementType, CollectionKind kind, std::vector<int32_t> items);

// A new text copy for the caller (released with destructString), or NULL.
char* copyText(const char* text);

}  // namespace repo

#endif
