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
// A section that had to wait for the slots leaves the flag raised: the next
// section, if no reader came in between, needs neither the barrier nor the
// wait, and the first reader to come lowers it (after the writer has been
// idle for kIdleNs, when a write phase is under way).
//
// Readers and writers take turns when both want the lock.  Readers that see
// the flag step back and wait for their turn, so writers are not starved.
// While readers want in, a writer writes for a phase (kPhaseNs) with the
// flag raised; then it lowers the flag for them and, before it raises it
// again, lets them read for a phase as long.  A thread that reads between
// its writes reads within its phase.  Without other threads holding a slot,
// none of this runs: the flag is lowered at the end of each section.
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
  // Advances the write epoch (unless the section changed no answer: it
  // only made an index), then lets readers in.
  void unlock(bool advanceEpoch = true);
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
  // The writers' mutual exclusion: writer_, or the bias (below).
  void lockWriter();
  bool tryLockWriter();
  void unlockWriter();
  // Under writer_: takes the bias back from the thread that holds it,
  // waiting for the section it may be in.
  void revokeBias();
  // Whether a waiting reader lowers a flag left raised (under writer_ and turn_).
  bool mayOpen(int64_t now);
  // Before a writer raises the flag again: the readers let in read for their phase (under writer_).
  void letReadersRead();
  static constexpr int64_t kPhaseNs = 2'000'000;
  static constexpr int64_t kIdleNs = 5'000;  // a writer that wrote no more for this long has stopped

  Chunk first_;
  std::atomic<bool> writing_{false};  // changed only under writer_
  std::mutex writer_;
  // The bias: a thread that wrote while no other thread held a reader slot
  // keeps the writers' exclusion for itself after its section, so that its
  // next section enters with plain stores (biasIn_) instead of the mutex's
  // two locked instructions.  Any other thread that takes writer_ takes the
  // bias back first: it raises revoke_, runs membarrier (which pairs with
  // the holder's compiler barrier between biasIn_ and its check of
  // revoke_), and waits for biasIn_ to fall.  Only with membarrier.
  std::atomic<const void*> biased_{nullptr};  // the thread holding the bias (its tState)
  std::atomic<int> biasIn_{0};               // that thread is inside a section it entered by the bias
  std::atomic<int> revoke_{0};               // a thread under writer_ takes the bias back
  bool byBias_ = false;                      // the section under way entered by the bias
  std::atomic<int> waiting_{0};        // readers that saw the flag and wait for their turn
  std::mutex turn_;                    // theirs to sleep on turnCv_
  std::condition_variable turnCv_;
  bool readersTurn_ = false;           // under writer_: the last section let waiting readers in
  int64_t phaseStart_ = 0;             // under writer_: when the phase under way began (0: none)
  bool keepRaised_ = false;            // under writer_: the section waited for slots; the flag stays raised
  const void* lastWriter_ = nullptr;   // under writer_: the thread of the last section (its tState)
  int64_t lastUnlock_ = 0;             // under writer_: when the last section that left the flag raised ended
  bool readersCame_ = false;           // under writer_: a reader lowered the flag since it was last raised
  ReaderSlot* ownerReading_ = nullptr; // under writer_: the last writer's slot, come in under the raised flag
  std::mutex registry_;                // taking and giving back slots
  std::atomic<int> slotsTaken_{0};
  bool asymmetric_ = false;            // membarrier registered
  alignas(64) std::atomic<uint64_t> epoch_{0};  // a line of its own: callers poll it
};

}  // namespace repo

#endif
