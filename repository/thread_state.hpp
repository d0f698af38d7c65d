// What the library keeps per thread: its reader slot, its cache of handles,
// and why its last call was rejected.
#ifndef REPOSITORY_THREAD_STATE_HPP
#define REPOSITORY_THREAD_STATE_HPP

namespace repo {

// A few bytes of static TLS in the initial-exec model: reaching them is one
// load, with no call of __tls_get_addr, and the library stays loadable by
// dlopen (from a JVM) because they are so few.
struct ReaderSlot;
struct ThreadCache;
struct ThreadState {
  ReaderSlot* slot;            // the thread's own reader slot, from its first read
  char* reason;                // its last rejection, from its first one
  ThreadCache* cache;          // its handles, collection rooms and releases, from its first use
  const char* shortage;        // why its last creation found no room
  unsigned rejections;         // how many of its calls were rejected
  bool watched;                // released at thread exit (watchThreadExit)
  bool holdsRecords;           // the record space's mutex, for a whole bulk creation
};
// Used by name, not through a function returning a reference: the null
// check UBSan puts on such a reference relies on flags that the linker's
// TLS relaxation in an executable does not set.
extern __thread ThreadState tState __attribute__((tls_model("initial-exec")));
// Has the thread's slot and reason released when it exits; once per thread.
void watchThreadExit();

}  // namespace repo

#endif
