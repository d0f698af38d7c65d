// The store's lock: many readers in parallel, one writer at a time.
//
// Private to the store: only store.hpp (which holds the lock and has the
// sections of store.hpp enter it inline) and the store's own files include
// it.  The layers above take the lock through ReadSection and WriteSection
// (store.hpp), never through this class.
#ifndef REPOSITORY_STORE_LOCK_HPP
#define REPOSITORY_STORE_LOCK_HPP

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "thread_state.hpp"

namespace repo {

// Every thread that reads owns a cache-line sized slot (taken at its first
// read, given back at its exit), so readers touch no common cache line and
// no atomic read-modify-write.  A reader marks its slot busy, then looks at
// the writer flag; a writer raises the flag, then waits for every slot to be
// idle.  That store-then-load on both sides needs a full barrier on each: the
// reader's is only a compiler barrier, and the writer makes up for it with
// membarrier(), which runs a barrier on every CPU running one of our threads.
// Without membarrier (or under ThreadSanitizer, which does not model it) both
// sides use sequentially consistent atomics instead.
//
// Readers and writers take turns when both want the lock.  Readers that see
// the flag step back and wait for their turn, so writers are not starved.
// A writer that finds readers waiting at the end of its section leaves the
// flag raised for the rest of its write phase (kPhaseNs), so that its next
// sections need no barrier and no wait; then it lowers the flag for them and,
// before it raises it again, lets them read for a phase as long.  Without
// readers waiting, nothing of that runs: the flag is lowered at once.
struct alignas(64) ReaderSlot {
  std::atomic<int> busy{0};
  bool owned = false;  // under the registry mutex
};

class ReaderSlotLock {
 public:
  ReaderSlotLock();
  void lockShared() {
    ReaderSlot* s = tState.slot;
    if (__builtin_expect(s == nullptr, 0)) s = takeSlot();
    enter(s);
    if (__builtin_expect(writing_.load(std::memory_order_seq_cst), 0)) waitForWriter(s);
  }
  void unlockShared() { tState.slot->busy.store(0, std::memory_order_release); }
  void lock();
  // Advances the write epoch, then lets readers in.
  void unlock();
  // Gives back the slot of a thread that exits.
  void releaseSlot(ReaderSlot* s);
  // Advanced (release order) at the end of every exclusive section, before
  // the writer lets go: a value read while it stayed the same is current.
  const std::atomic<uint64_t>& epoch() const { return epoch_; }

 private:
  static constexpr int kChunkSlots = 64;
  struct Chunk {
    ReaderSlot slots[kChunkSlots];
    std::atomic<Chunk*> next{nullptr};
  };
  void enter(ReaderSlot* s) {
    if (asymmetric_) {
      s->busy.store(1, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);  // the writer's membarrier does the rest
    } else {
      s->busy.store(1, std::memory_order_seq_cst);
    }
  }
  ReaderSlot* takeSlot();
  void waitForWriter(ReaderSlot* s);
  // The readers' turn: the flag lowered, the waiting readers woken (under writer_).
  void openToReaders(int64_t now);
  // Before a writer raises the flag again: the readers let in read for their phase (under writer_).
  void letReadersRead();
  static constexpr int64_t kPhaseNs = 200'000;

  Chunk first_;
  std::atomic<bool> writing_{false};  // changed only under writer_
  std::mutex writer_;
  std::atomic<int> waiting_{0};        // readers that saw the flag and wait for their turn
  std::mutex turn_;                    // theirs to sleep on turnCv_
  std::condition_variable turnCv_;
  bool readersTurn_ = false;           // under writer_: the last section let waiting readers in
  int64_t phaseStart_ = 0;             // under writer_: when the phase under way began (0: none)
  std::mutex registry_;                // taking and giving back slots
  std::atomic<int> slotsTaken_{0};
  bool asymmetric_ = false;            // membarrier registered
  alignas(64) std::atomic<uint64_t> epoch_{0};  // a line of its own: callers poll it
};

}  // namespace repo

#endif
