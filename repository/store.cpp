// The object store.
#include "records.hpp"

#include "memory.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_set>

namespace repo {

// ---- per thread ----

__thread ThreadState tState __attribute__((tls_model("initial-exec")));

namespace {

// Runs on the exiting thread, so tState is still its own. The cache is handed over before
// returnCache, because returnCache frees it.
void threadExits(void*) {
  if (tState.slot) store().lock.releaseSlot(tState.slot);
  if (ThreadCache* c = tState.cache) {
    store().handOver(c);  // reclaimed at the next reclaim due
    store().handles.returnCache(c);
  }
  std::free(tState.reason);
  tState.slot = nullptr;  // a later call (from another exit handler) takes a fresh one
  tState.cache = nullptr;
  tState.reason = nullptr;
  // Lets a later call set the key again, so that this handler runs once more for whatever that
  // call takes.
  tState.watched = false;
}

// The static local makes the key once, even when several threads arrive together.
pthread_key_t exitKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, threadExits) != 0) std::abort();
    return k;
  }();
  return key;
}

bool registerMembarrier() {
#if defined(__SANITIZE_THREAD__)
  return false;  // ThreadSanitizer does not see membarrier's barriers
#else
  // The query returns a bit mask of supported commands, or a negative value where the call does
  // not exist.
  long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0);
  if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
  // The kernel refuses the private expedited command to a process that has not registered for it,
  // so this must precede the first writer.
  return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0;
#endif
}

}  // namespace

// Null when memory is short; callers have to handle that. The zeroed cache has next equal to count
// and no rooms, so its first use refills it.
ThreadCache* threadCache() {
  if (__builtin_expect(tState.cache != nullptr, 1)) return tState.cache;
  tState.cache = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
  if (tState.cache) watchThreadExit();
  return tState.cache;
}

// Cheap to repeat: the key is set once per thread until the exit handler clears `watched`.
void watchThreadExit() {
  if (tState.watched) return;
  tState.watched = true;
  pthread_setspecific(exitKey(), &tState);  // any non-null value has the destructor run
}

// ---- lock ----

ReaderSlotLock::ReaderSlotLock() : asymmetric_(registerMembarrier()) {}

ReaderSlot* ReaderSlotLock::takeSlot() {
  ReaderSlot* found = nullptr;
  {
    std::lock_guard<std::mutex> hold(registry_);
    for (Chunk* c = &first_; !found; c = c->next.load(std::memory_order_relaxed)) {
      for (ReaderSlot& s : c->slots)
        if (!s.owned) {
          found = &s;
          break;
        }
      if (!found && !c->next.load(std::memory_order_relaxed)) c->next.store(new Chunk(), std::memory_order_seq_cst);
    }
    found->owned = true;
    slotsTaken_.fetch_add(1, std::memory_order_seq_cst);  // before the slot is first marked busy
  }
  // A writer raises its flag with a plain store and then counts the slots
  // (lock()): this barrier on every running thread pairs with its compiler
  // barrier, so either it counts this slot or this thread sees its flag.
  if (asymmetric_ && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) != 0) std::abort();
  tState.slot = found;
  watchThreadExit();
  return found;
}

// The thread must be out of its read by now: the next owner can take the slot at once.
void ReaderSlotLock::releaseSlot(ReaderSlot* s) {
  std::lock_guard<std::mutex> hold(registry_);
  s->owned = false;
  slotsTaken_.fetch_sub(1, std::memory_order_seq_cst);
}

namespace {
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void ReaderSlotLock::waitForWriter(ReaderSlot* s) {
  for (;;) {
    s->busy.store(0, std::memory_order_release);
    waiting_.fetch_add(1, std::memory_order_seq_cst);  // before the flag is read again: the writer sees one or the other
    bool owner = false;
    {
      std::unique_lock<std::mutex> hold(turn_);
      while (writing_.load(std::memory_order_seq_cst)) {
        if (!tryLockWriter()) {  // a writer is inside: wait for the end of its section or of its phase
          turnCv_.wait_for(hold, std::chrono::nanoseconds(kPhaseNs));
          continue;
        }
        // The flag was left raised, and no writer is inside.  The thread
        // that wrote last reads between its writes: with no phase under
        // way it lowers the flag (its next reads cost nothing); in a phase
        // it comes in and the flag stays raised, the next writer waits for
        // its slot alone.
        if (lastWriter_ == &tState && phaseStart_ == 0) {
          writing_.store(false, std::memory_order_seq_cst);
          writer_.unlock();
          break;
        }
        if (lastWriter_ == &tState && (!ownerReading_ || ownerReading_ == s)) {
          ownerReading_ = s;
          s->busy.store(1, std::memory_order_seq_cst);  // before writer_ is let go: the next writer sees it
          writer_.unlock();
          owner = true;
          break;
        }
        if (mayOpen(nowNs())) {
          writer_.unlock();
          break;
        }
        // Between two sections of a writer's phase: it comes back at once,
        // or it is idle and the flag is lowered in a moment.
        writer_.unlock();
        hold.unlock();
        std::this_thread::yield();
        hold.lock();
      }
    }
    if (owner) return void(waiting_.fetch_sub(1, std::memory_order_seq_cst));
    enter(s);
    const bool in = !writing_.load(std::memory_order_seq_cst);
    waiting_.fetch_sub(1, std::memory_order_seq_cst);
    if (in) return;
  }
}

// Under writer_ and turn_, the flag raised and no writer inside: whether the
// calling reader lowers it.  Yes when no write phase is under way (readers
// were not busy when it was raised), when the phase is over (then every
// waiting reader is woken for a phase of theirs), when the writer has been
// idle for kIdleNs (the phase ends with it).  No between the sections of a
// phase that goes on.  A reader that comes in
// while no phase is under way has the next raise start one.
bool ReaderSlotLock::mayOpen(int64_t now) {
  const bool over = phaseStart_ != 0 && now - phaseStart_ >= kPhaseNs;
  const bool idle = now - lastUnlock_ >= kIdleNs;
  if (!(phaseStart_ == 0 || over || idle)) return false;
  writing_.store(false, std::memory_order_seq_cst);
  if (phaseStart_ == 0) readersCame_ = true;  // the writer's next raise starts a phase
  if (over) {
    readersTurn_ = true;
    phaseStart_ = now;
    turnCv_.notify_all();
  } else if (idle) {
    phaseStart_ = 0;
  }
  return true;
}

void ReaderSlotLock::letReadersRead() {
  for (;;) {
    // The readers woken are let in first (the wait for them is bounded all the same).
    const int64_t elapsed = nowNs() - phaseStart_;
    if (elapsed >= kPhaseNs && (waiting_.load(std::memory_order_seq_cst) == 0 || elapsed >= 2 * kPhaseNs)) break;
    std::this_thread::yield();
  }
  readersTurn_ = false;
  phaseStart_ = 0;
}

void ReaderSlotLock::lockWriter() {
  if (biased_.load(std::memory_order_relaxed) == &tState) {
    biasIn_.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // a revoker's membarrier does the rest
    // revoke_ is lowered only after biased_ was cleared: seen lowered
    // again, the bias is seen gone.
    if (!revoke_.load(std::memory_order_acquire) && biased_.load(std::memory_order_relaxed) == &tState) {
      byBias_ = true;
      return;
    }
    biasIn_.store(0, std::memory_order_release);
  }
  writer_.lock();
  revokeBias();
}

// A reader waiting for its turn holds turn_, which the holder of the bias
// may need to end its section: it does not wait for that section, it takes
// the holder for a writer inside.
bool ReaderSlotLock::tryLockWriter() {
  if (!writer_.try_lock()) return false;
  const void* holder = biased_.load(std::memory_order_relaxed);
  if (holder != nullptr && holder != &tState) {
    revoke_.store(1, std::memory_order_relaxed);
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) != 0) std::abort();
    if (biasIn_.load(std::memory_order_acquire) != 0) {
      revoke_.store(0, std::memory_order_release);
      writer_.unlock();
      return false;
    }
  }
  biased_.store(nullptr, std::memory_order_relaxed);
  revoke_.store(0, std::memory_order_release);
  return true;
}

void ReaderSlotLock::revokeBias() {
  const void* holder = biased_.load(std::memory_order_relaxed);
  if (holder == nullptr) return;
  if (holder != &tState) {
    revoke_.store(1, std::memory_order_relaxed);
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) != 0) std::abort();
    while (biasIn_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  }
  biased_.store(nullptr, std::memory_order_relaxed);
  revoke_.store(0, std::memory_order_release);
}

void ReaderSlotLock::unlockWriter() {
  if (byBias_) {
    byBias_ = false;
    return biasIn_.store(0, std::memory_order_release);
  }
  writer_.unlock();
}

void ReaderSlotLock::lock() {
  lockWriter();
  lastWriter_ = &tState;
  // Still raised by the last section: no reader has entered since but the
  // thread that wrote last, whose read is waited for.
  if (writing_.load(std::memory_order_relaxed)) {
    if (ReaderSlot* r = ownerReading_) {
      while (r->busy.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
      ownerReading_ = nullptr;
    }
    return;
  }
  ownerReading_ = nullptr;  // the raise below waits for every slot
  if (__builtin_expect(readersTurn_, 0)) letReadersRead();
  // When no other thread holds a slot, no reader can be inside: a thread
  // counts its slot before it first reads the flag, so it will see the
  // flag raised.  With membarrier the raise is a plain store and a
  // compiler barrier (no locked instruction on the path of every write):
  // the barriers on the other side are the membarrier a thread runs after
  // counting its new slot (takeSlot) and, when others hold slots, the one
  // below, before their slots are read.
  int others;
  if (asymmetric_) {
    writing_.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    others = slotsTaken_.load(std::memory_order_relaxed) - (tState.slot ? 1 : 0);
  } else {
    writing_.store(true, std::memory_order_seq_cst);
    others = slotsTaken_.load(std::memory_order_seq_cst) - (tState.slot ? 1 : 0);
  }
  keepRaised_ = others != 0;
  if (others == 0) return;
  if (asymmetric_ && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0) != 0) std::abort();
  bool busy = false;
  for (Chunk* c = &first_; c; c = c->next.load(std::memory_order_seq_cst))
    for (ReaderSlot& s : c->slots)
      while (s.busy.load(std::memory_order_seq_cst) != 0) {
        busy = true;
        std::this_thread::yield();
      }
  // Readers were reading, or came in since the last raise: they want in
  // again, and this is a write phase.
  if ((busy || readersCame_) && phaseStart_ == 0) phaseStart_ = nowNs();
  readersCame_ = false;
}

void ReaderSlotLock::unlock(bool advanceEpoch) {
  if (advanceEpoch) epoch_.store(epoch_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  if (!keepRaised_) {  // no other thread holds a slot: nobody to take turns with
    writing_.store(false, std::memory_order_release);
    // The thread keeps the writers' exclusion for its next section, until
    // another thread takes it back.
    if (asymmetric_ && !byBias_) biased_.store(&tState, std::memory_order_relaxed);
    return unlockWriter();
  }
  // The flag stays raised: the next section, if no reader comes in
  // between, needs neither the barrier nor the wait, and the first reader
  // to come lowers it (waitForWriter).  Readers waiting at the end of a
  // write phase have their turn.
  const int64_t now = nowNs();
  lastUnlock_ = now;
  if (__builtin_expect(waiting_.load(std::memory_order_seq_cst) != 0, 0)) {
    if (phaseStart_ == 0) phaseStart_ = now;
    if (now - phaseStart_ >= kPhaseNs) {
      std::lock_guard<std::mutex> hold(turn_);
      writing_.store(false, std::memory_order_seq_cst);
      readersTurn_ = true;
      phaseStart_ = now;
      turnCv_.notify_all();  // a reader that checked the flag before waits on the condition already: turn_ orders them
    }
  } else if (phaseStart_ != 0 && now - phaseStart_ >= kPhaseNs) {
    phaseStart_ = 0;  // a phase over with nobody waiting: the readers have gone
  }
  unlockWriter();
}

// ---- handles ----

// The record space's mutex, unless the thread holds it for a whole bulk
// creation already (HandleTable::holdRecords).
class RecordsHold {
 public:
  explicit RecordsHold(std::mutex& m) : held_(m, std::defer_lock) {
    // The mutex is not recursive, so a thread that already holds it for bulk work must not lock it
    // again here.
    if (!tState.holdsRecords) held_.lock();
  }

 private:
  std::unique_lock<std::mutex> held_;
};

// Calls do not nest: a second "on" does nothing, and the first "off" releases the mutex.
void HandleTable::holdRecords(bool on) {
  if (on == tState.holdsRecords) return;
  if (on) records_.lock();
  tState.holdsRecords = on;
  if (!on) records_.unlock();
}

namespace {
constexpr const char* kNoHandles = "handle space is used up";
constexpr const char* kNoRecords = "record space is used up";
}  // namespace

// Usually needs no lock, as the block of handles is the thread's own. A result of 0 means none,
// with the reason left in tState.shortage.
int32_t HandleTable::allocate() {
  ThreadCache* c = threadCache();
  if (!c) return tState.shortage = kNoHandles, 0;
  if (__builtin_expect(c->next == c->count, 0) && !refill(c)) return tState.shortage = kNoHandles, 0;
  return c->handles[c->next++];
}

// Undoes this thread's latest allocate. h must be the handle just drawn, with no other draw since.
void HandleTable::giveBack(int32_t h) {
  ThreadCache* c = tState.cache;
  c->handles[--c->next] = h;
}

// Reused handles that have waited long enough first, oldest first, then
// fresh ones, then (when no fresh one is left) those still waiting; in
// increasing order within the block.
bool HandleTable::refill(ThreadCache* c) {
  std::lock_guard<std::mutex> hold(pool_);
  uint32_t n = 0;
  auto reuse = [&](size_t waiting) {
    while (n < ThreadCache::kHandles && reusable_.size() > waiting) {
      c->handles[n++] = reusable_.front();
      reusable_.pop_front();
    }
  };
  reuse(kReuseDelay);
  while (n < ThreadCache::kHandles && next_ <= last_ && ensureChunk(int32_t(next_))) c->handles[n++] = int32_t(next_++);
  reuse(0);
  std::sort(c->handles, c->handles + n);
  c->next = 0;
  c->count = int32_t(n);
  return n > 0;
}

// The caller holds pool_. The upper bits of a handle choose its chunk, and the entries start at 0,
// meaning no record.
bool HandleTable::ensureChunk(int32_t h) {
  std::atomic<std::atomic<uint32_t>*>& slot = chunks_[h >> kChunkBits];
  if (slot.load(std::memory_order_acquire)) return true;
  void* block = tryAllocateBlock(sizeof(std::atomic<uint32_t>) * kChunkSize);
  // On failure no handle of this chunk is drawn, so publish can rely on the chunk being there.
  if (!block) return false;
  auto* fresh = static_cast<std::atomic<uint32_t>*>(block);
  for (int i = 0; i < kChunkSize; ++i) new (&fresh[i]) std::atomic<uint32_t>(0);
  std::atomic<std::atomic<uint64_t>*>& stamps = stamps_[h >> kChunkBits];
  if (!stamps.load(std::memory_order_relaxed)) {  // made first: a handle drawn from the chunk has its stamp
    void* room = tryAllocateBlock(sizeof(std::atomic<uint64_t>) * kChunkSize);
    // Gives the first block back, so a failed attempt leaves nothing behind and can be repeated.
    if (!room) return releaseBlock(block, sizeof(std::atomic<uint32_t>) * kChunkSize), false;
    auto* zero = static_cast<std::atomic<uint64_t>*>(room);  // zeroed, its pages untouched until stamped
    stamps.store(zero, std::memory_order_release);
  }
  slot.store(fresh, std::memory_order_release);  // under pool_: nobody else makes it
  return true;
}

// refill takes from the back, so handles recycled last are the first to be reused.
void HandleTable::recycle(const std::vector<int32_t>& free) {
  std::lock_guard<std::mutex> hold(pool_);
  reusable_.insert(reusable_.end(), free.begin(), free.end());
}

void HandleTable::returnCache(ThreadCache* c) {
  {
    std::lock_guard<std::mutex> hold(pool_);
    // Only the part from `next` on is unused; handles before it have been given out.
    reusable_.insert(reusable_.end(), c->handles + c->next, c->handles + c->count);
  }
  {
    const RecordsHold hold(records_);
    // Free records are grouped by size in units of 8 bytes, rounded up: 41 bytes make 6 units.
    std::vector<uint32_t>& free = freeRecords_[(sizeof(Collection) + 7) / 8];
    free.insert(free.end(), c->room, c->room + c->rooms);
  }
  std::free(c);
}

// Counts full blocks whole, so units skipped at a block's end are included. With three blocks it
// is two full ones plus the units used in the third.
uint64_t HandleTable::carved() const {
  const RecordsHold hold(records_);
  return blockCount_ ? uint64_t(blockCount_ - 1) * kBlockUnits + unitsUsed_ : 0;
}

// The highest handle taken fresh so far. It includes handles lying idle in a cache or waiting for
// reuse.
int64_t HandleTable::drawn() const {
  std::lock_guard<std::mutex> hold(pool_);
  return next_ - 1;
}

// A limit below what is already drawn stops fresh handles only; reusable ones are still given out.
void HandleTable::limitHandles(int64_t last) {
  std::lock_guard<std::mutex> hold(pool_);
  last_ = std::min<int64_t>(last, INT32_MAX);
}

// Lowering the limit leaves existing blocks in use; carve just opens no more.
void HandleTable::limitRecordBlocks(uint32_t blocks) {
  const RecordsHold hold(records_);
  blockLimit_ = std::min<uint32_t>(blocks, kBlocks);
}

// Null means there is room, otherwise the result is the reason. Nothing is reserved, so the answer
// holds only as long as no other thread draws from the same pools.
const char* HandleTable::roomFor(int handles, size_t bytes, int records) const {
  const ThreadCache* c = tState.cache;
  int64_t have = c ? c->count - c->next : 0;
  {
    std::lock_guard<std::mutex> hold(pool_);
    // The count of fresh handles is kept from going negative, since limitHandles may have set the
    // limit below next_.
    have += int64_t(reusable_.size()) + std::max<int64_t>(0, last_ - next_ + 1);
  }
  if (have < handles) return kNoHandles;
  uint32_t units = uint32_t((bytes + 7) / 8);
  const RecordsHold hold(records_);
  int64_t fit = int64_t(units <= kMaxUnits ? freeRecords_[units].size() : 0);
  // Rooms in the thread's own cache can serve only collection-sized records.
  if (c && units == (sizeof(Collection) + 7) / 8) fit += c->rooms;
  fit += (kBlockUnits - unitsUsed_) / units;
  // Counts one unit less per new block, because the very first block gives up unit 0. The estimate
  // is therefore never too high on that account.
  if (blockLimit_ > blockCount_) fit += int64_t(blockLimit_ - blockCount_) * ((kBlockUnits - 1) / units);
  return fit < records ? kNoRecords : nullptr;
}

void* HandleTable::allocateRecord(size_t bytes, uint32_t& ref) {
  uint32_t units = uint32_t((bytes + 7) / 8);
  const RecordsHold hold(records_);
  if (units <= kMaxUnits && !freeRecords_[units].empty()) {
    ref = freeRecords_[units].back();
    freeRecords_[units].pop_back();
    void* p = record(ref);
    // Callers expect zeroed space, and a reused record still has its old contents.
    std::memset(p, 0, size_t(units) * 8);
    return p;
  }
  return carve(units, ref);
}

// The caller holds records_.
void* HandleTable::carve(uint32_t units, uint32_t& ref) {
  constexpr size_t kBlockBytes = size_t(kBlockUnits) * 8;
  // A record does not cross a block boundary. If the rest of the block is too short, it is left
  // unused and a new block begins.
  if (unitsUsed_ + units > kBlockUnits) {
    char* block = blockCount_ < blockLimit_ ? static_cast<char*>(tryAllocateBlock(kBlockBytes)) : nullptr;
    if (!block) {
      tState.shortage = kNoRecords;
      return nullptr;
    }
    // Relaxed order is enough, because other threads reach the record through the reference that
    // publish stores with release.
    blocks_[blockCount_].store(block, std::memory_order_relaxed);
    unitsUsed_ = blockCount_ == 0 ? 1 : 0;  // reference 0 means none
    ++blockCount_;
  }
  uint32_t block = blockCount_ - 1;
  // The block number sits above the low kUnitBits bits and the unit number in them, so the first
  // record of the first block has reference 1.
  ref = block << kUnitBits | unitsUsed_;
  void* p = blocks_[block].load(std::memory_order_relaxed) + size_t(unitsUsed_) * 8;
  unitsUsed_ += units;
  return p;  // fresh pages are zero
}

// The common path takes no lock. Without a thread cache, it falls back to the shared record space.
void* HandleTable::allocateCollectionRecord(uint32_t& ref) {
  ThreadCache* c = threadCache();
  if (!c) return allocateRecord(sizeof(Collection), ref);
  if (c->rooms == 0 && !refillRooms(c)) return nullptr;
  ref = c->room[--c->rooms];
  return record(ref);
}

// Reused records first, then new ones, zeroed here rather than under the mutex.
bool HandleTable::refillRooms(ThreadCache* c) {
  constexpr uint32_t units = (sizeof(Collection) + 7) / 8;
  {
    const RecordsHold hold(records_);
    std::vector<uint32_t>& free = freeRecords_[units];
    while (c->rooms < ThreadCache::kRooms && !free.empty()) {
      c->room[c->rooms++] = free.back();
      free.pop_back();
    }
    uint32_t ref;
    while (c->rooms < ThreadCache::kRooms && carve(units, ref)) c->room[c->rooms++] = ref;
  }
  // Clears all the rooms, reused and new alike, before one is handed out.
  for (uint32_t i = 0; i < c->rooms; ++i) std::memset(record(c->room[i]), 0, size_t(units) * 8);
  return c->rooms > 0;
}

void HandleTable::freeRecords(const std::vector<uint32_t>& refs, size_t bytes) {
  uint32_t units = uint32_t((bytes + 7) / 8);
  // Sizes above kMaxUnits have no free list, so such records are not reused.
  if (units > kMaxUnits) return;
  const RecordsHold hold(records_);
  freeRecords_[units].insert(freeRecords_[units].end(), refs.begin(), refs.end());
}

void HandleTable::freeRecord(uint32_t ref, size_t bytes) {
  uint32_t units = uint32_t((bytes + 7) / 8);
  if (units > kMaxUnits) return;  // no record is that big; kept, not reused
  const RecordsHold hold(records_);
  freeRecords_[units].push_back(ref);
}

// The handle's chunk was made when the handle was drawn.
void HandleTable::publish(int32_t h, uint32_t ref) {
  // The release store makes the record's contents visible to whoever reads the reference, so the
  // record must be filled in before this. The mask picks the place within the chunk and needs a
  // chunk size that is a power of two.
  chunks_[h >> kChunkBits].load(std::memory_order_acquire)[h & (kChunkSize - 1)].store(ref, std::memory_order_release);
}

// Clears the entry only if it still holds this reference. When two threads try to retract the same
// one, exactly one gets true.
bool HandleTable::retract(int32_t h, uint32_t ref) {
  std::atomic<uint32_t>* chunk = chunks_[h >> kChunkBits].load(std::memory_order_acquire);
  return chunk[h & (kChunkSize - 1)].compare_exchange_strong(ref, 0, std::memory_order_acq_rel);
}

// ---- hashing ----

uint64_t mix(uint64_t a, uint64_t b) {
  // Overflow wraps by definition for unsigned numbers. The two arguments are treated differently,
  // so swapping scope and hash normally gives another result.
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2));
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  return x ^ (x >> 29);
}

// Hashes the characters, not the pointer. The text must not be null.
uint64_t hashText(const char* s) { return std::hash<std::string_view>()(std::string_view(s)); }

// Lets the upper half influence the result: 0x100000002 folds to 2 ^ 1 = 3.
uint32_t fold(uint64_t x) { return uint32_t(x ^ (x >> 32)); }

// Different names or values can share a 32-bit key, so a match on the key alone proves nothing.
uint32_t keyOf(int32_t scope, uint64_t hash) { return fold(mix(uint64_t(uint32_t(scope)), hash)); }

// Values that equal() treats as the same must get the same key, or a find would miss them.
// writeOverDefault forms text keys itself from hashText and the extent, so both places must stay
// in step.
uint32_t valueKey(int32_t extent, const Scalar& v) {
  uint64_t h = 0;
  switch (v.type) {
    case VType::INT:
    case VType::BOOL: h = uint64_t(uint32_t(v.i)); break;
    case VType::REAL: {
      double d = v.d == 0 ? 0.0 : v.d;  // -0 equals +0
      std::memcpy(&h, &d, sizeof h);
      break;
    }
    case VType::STRING:
    case VType::CHAR: h = hashText(v.s); break;
  }
  return keyOf(extent, h);
}

// ---- store ----

Store::Store()
    : mm(metamodel()), linkRecords_(new LinkRecords()), mofClasses_(mm.classes.data()), mofFeatures_(mm.features.data()) {
  for (int f = 0; f < kFeatureCount; ++f) mofTypes_[f] = mm.features[size_t(f)].type;
  for (int k = 0; k < kClassCount; ++k) {
    mofAncestors_[k] = mm.classes[size_t(k)].ancestors;
    for (int f = 0; f < kFeatureCount; ++f) mofPlaces_[size_t(k) * kFeatureCount + size_t(f)] = mm.classes[size_t(k)].at[size_t(f)];
  }
}
Store::~Store() = default;

void Store::reserveNames(int32_t extent, size_t more) { extentFor(extent).names.reserve(more); }

void Store::reserveValues(int32_t extent, int f, size_t more) {
  ValueIndex& index = extentFor(extent).valueIndex(f);
  if (index.built) index.entries.reserve(more);  // an index not made yet takes no room
}

std::vector<int32_t> Store::instancesOf(int32_t extent, int cls, bool subclasses) const {
  std::vector<int32_t> out;
  if (const Extent* x = this->extent(extent)) {
    const Metamodel& m = metamodelOfExtent(extent);
    for (int k = 0; k < int(x->instances.size()); ++k)
      if (subclasses ? m.isA(k, cls) : k == cls) x->instances[size_t(k)].appendTo(out);
  }
  return out;
}

// Allocated and not deleted, so no static destructor takes it away from threads that exit late.
Store& theStore = *new Store();

Extent& Store::extentMade(int32_t extent) {
  std::unique_ptr<Extent>& e = extents_[extent];
  if (!e) {
    const Metamodel& m = metamodelOfExtent(extent);
    e = std::make_unique<Extent>(extent, &handles, m.classes.size(), m.features.size());
  }
  atHand_ = e.get();
  return *e;
}

Extent* Store::extentOfContainer(int32_t container) {
  const Object* o = object(container);  // a namespace of the MOF Model
  return o ? &extentOf(o) : nullptr;
}

int32_t Store::createObject(int cls, int32_t extent) {
  int32_t h = handles.allocate();
  if (h == 0) return 0;
  const ClassInfo& c = metamodelOfExtent(extent).classes[size_t(cls)];
  uint32_t ref;
  auto* o = static_cast<Object*>(handles.allocateRecord(c.size, ref));
  if (!o) return handles.giveBack(h), 0;
  o->cls = uint8_t(std::min(cls, kWideClassNumber));
  o->extent = extent;
  if (cls >= kWideClassNumber) slot<int32_t>(o, 8) = cls;
  extentFor(extent).instances[size_t(cls)].push_back(h);
  touch(h);  // a handle is never an object twice, but a reader may have asked about it before
  handles.publish(h, ref);
  return h;
}

int32_t Store::createCollection(int elementType, CollectionKind kind, std::vector<int32_t> items, bool model) {
  int32_t h = handles.allocate();
  if (h == 0) return 0;
  uint32_t ref;
  void* room = handles.allocateCollectionRecord(ref);
  if (!room) return handles.giveBack(h), 0;
  auto* c = new (room) Collection();
  c->elementType = uint8_t(elementType);
  c->kind = kind;
  c->model = model;
  c->handle = h;
  c->items.assign(items.data(), items.data() + items.size());
  handles.publish(h, ref);
  return h;
}

// ---- plain attributes ----

Scalar Store::readModel(const Object* o, int f) const {
  const Metamodel& m = metamodelOf(o);
  return readAt(o, m.features[size_t(f)].type, m.classes[size_t(classOf(o))].at[size_t(f)]);
}


// Both values must have the same type, as only a's is looked at. A null text equals nothing, not
// even another null.
bool Store::equal(const Scalar& a, const Scalar& b) {
  switch (a.type) {
    case VType::INT:
    case VType::BOOL: return a.i == b.i;
    case VType::REAL: return a.d == b.d;  // IEEE: NaN equals nothing, -0 equals +0
    default: return a.s && b.s && std::strcmp(a.s, b.s) == 0;
  }
}

void Store::write(int32_t h, Object* o, int f, const Scalar& v) {
  touch(h);
  const Place at = placeOf(o, f);
  // Whether the attribute's value index in the extent is made (a find
  // needed it): looked up once; until then the index is left alone.
  const bool indexKept = extentOf(o).valueIndex(f).built;
  if ((v.type == VType::INT || v.type == VType::BOOL) && at.width) {
    // A code or a flag: bits of the header, in no index of names; a flag
    // in no value index either.  Codes were checked against their range.
    const uint32_t word = o->flagWord(), field = ((1u << at.width) - 1) << at.bit;
    const bool code = v.type == VType::INT;
    Scalar old{VType::INT};
    old.i = int32_t((word & field) >> at.bit);
    if (indexKept && code && old.i != 0) dropValue(h, o, f, old);
    o->setFlagWord((word & ~field) | ((uint32_t(v.i) << at.bit) & field));
    if (indexKept && code && v.i != 0) indexValue(h, o, f, v);
    return;
  }
  Scalar old = readAt(o, v.type, at);  // v is of the feature's type
  if (indexKept && indexed(old)) dropValue(h, o, f, old);
  int32_t container = f == F_ModelElement_name && o->extent >= 0 ? refMof(o, F_ModelElement_container) : 0;
  if (container && old.s) nameIndexRemove(h, container, old.s);
  // A rename changes what the container's lookups by name answer: its
  // stamp moves too, so that a lookup kept by a reader goes stale with it.
  if (container) touch(container);
  switch (v.type) {
    case VType::INT:
    case VType::BOOL:
      if (at.width) {  // codes were checked against their range before
        uint32_t field = ((1u << at.width) - 1) << at.bit;
        o->setFlagWord((o->flagWord() & ~field) | ((uint32_t(v.i) << at.bit) & field));
      } else {
        slot<int32_t>(o, at.offset) = v.i;
      }
      break;
    case VType::REAL: slot<double>(o, at.offset) = v.d; break;
    case VType::STRING:
    case VType::CHAR: {
      // Texts of up to 7 bytes live in the slot itself; longer ones are copied out.
      const size_t kInline = at.width ? sizeof(char*) : 0;  // width 0: never inline
      uint32_t mark = at.width ? 1u << at.bit : 0;
      bool wasInline = o->flagWord() & mark;
      char* oldText = wasInline ? nullptr : slot<char*>(o, at.offset);  // released last: v.s may be it
      size_t n = v.s ? std::strlen(v.s) + 1 : 0;
      char* inSlot = &slot<char>(o, at.offset);
      if (n && n <= kInline) {
        // Copied straight into the zeroed slot (through a buffer read back
        // whole, the few bytes' stores would stall the load).  v.s is the
        // slot's own text, or lies outside the slot.
        if (v.s != inSlot) {
          slot<char*>(o, at.offset) = nullptr;  // one 8-byte store
          std::memcpy(inSlot, v.s, n);
        }
        o->setFlagWord(o->flagWord() | mark);
      } else {
        slot<char*>(o, at.offset) = n ? texts_.copy(v.s) : nullptr;
        o->setFlagWord(o->flagWord() & ~mark);
      }
      if (oldText) texts_.release(oldText);
      break;
    }
  }
  if (!container && !indexKept) return;
  Scalar now = readAt(o, v.type, at);
  if (container && now.s) nameIndexAdd(h, container, now.s);
  if (indexKept && indexed(now)) indexValue(h, o, f, now);
}

// The fresh object's case of write(): a code or flag is its bits, a text of
// up to 7 bytes its slot, and a name's hash serves both indexes.
bool Store::writeOverDefault(int32_t h, Object* o, int f, const Scalar& v) {
  const Place at = placeOf(o, f);
  switch (v.type) {
    case VType::INT:
    case VType::BOOL:
      if (at.width) {
        uint32_t field = ((1u << at.width) - 1) << at.bit;
        if (o->flagWord() & field) return false;
        touch(h);
        o->setFlagWord(o->flagWord() | ((uint32_t(v.i) << at.bit) & field));
      } else {
        int32_t& held = slot<int32_t>(o, at.offset);
        if (held) return false;
        touch(h);
        held = v.i;
      }
      if (v.type == VType::INT && v.i != 0) indexValue(h, o, f, v);  // flags are in no index
      return true;
    case VType::STRING:
    case VType::CHAR: {
      const size_t kInline = at.width ? sizeof(char*) : 0;
      uint32_t mark = at.width ? 1u << at.bit : 0;
      if ((o->flagWord() & mark) || slot<char*>(o, at.offset) || !v.s) return false;
      touch(h);
      size_t n = std::strlen(v.s) + 1;
      if (n > kInline) {
        slot<char*>(o, at.offset) = texts_.copy(v.s);
      } else {
        char held[sizeof(char*)] = {};
        std::memcpy(held, v.s, n);
        std::memcpy(&slot<char>(o, at.offset), held, sizeof held);
        o->setFlagWord(o->flagWord() | mark);
      }
      int32_t container = f == F_ModelElement_name && o->extent >= 0 ? ref(o, F_ModelElement_container) : 0;
      // "" is in no value index, nor is anything while that index is not made.
      if (!container && (n == 1 || !valueIndexBuilt(o, f))) return true;
      uint64_t hash = hashText(v.s);
      if (container) nameIndexAddHashed(h, container, hash);
      if (n > 1) indexValueKey(h, o, f, keyOf(o->extent, hash));
      return true;
    }
    case VType::REAL: return false;
  }
  return false;
}

void Store::indexValue(int32_t h, const Object* o, int f, const Scalar& v) {
  if (!extentOf(o).valueIndex(f).built) return;  // before the value is hashed
  indexValueKey(h, o, f, valueKey(o->extent, v));
}

bool Store::valueIndexBuilt(const Object* o, int f) { return extentOf(o).valueIndex(f).built; }

void Store::indexValueKey(int32_t h, const Object* o, int f, uint32_t key) {
  Extent& x = extentOf(o);
  if (!x.valueIndex(f).built) return;  // made by the first find that needs it
  if (deferring_) {
    if (x.deferredValues[f].empty()) x.deferredFeatures.push_back(f);
    x.deferredValues[f].push_back({key, h, 0});
    defer(x);
    return;
  }
  x.valueIndex(f).entries.add(key, h);
}

// Called after the entry has been pushed, so a flush here includes it. The flag keeps an extent
// from being listed twice.
void Store::defer(Extent& x) {
  if (!x.deferred) {
    x.deferred = true;
    deferredIn_.push_back(x.id);
  }
  // Entries are counted one at a time over all extents together, and enterDeferred resets the
  // count, so the test for equality cannot step past the limit.
  if (++deferredCount_ == kDeferredEntries) enterDeferred();
}

// Switching off enters what still waits, then gives back the memory of the waiting lists.
void Store::deferIndexEntries(bool on) {
  deferring_ = on;
  if (on) return;
  enterDeferred();
  for (int32_t e : deferredIn_) {
    auto it = extents_.find(e);
    if (it == extents_.end()) continue;
    Extent& x = *it->second;
    // Swapping with an empty vector releases the memory; clear() would keep it.
    std::vector<RecordHandleIndex::Entry>().swap(x.deferredNames);
    for (std::vector<HandleIndex::Entry>& v : x.deferredValues)
      if (v.capacity()) std::vector<HandleIndex::Entry>().swap(v);
    x.deferred = false;
  }
  deferredIn_.clear();
}

// The vectors keep their room for the next entries to wait.  The extents
// are found by number: a delete (which enters what waits first) may have
// forgotten one since.
void Store::enterDeferred() {
  if (deferredCount_ == 0) return;
  for (int32_t e : deferredIn_) {
    auto it = extents_.find(e);
    if (it == extents_.end()) continue;
    Extent& x = *it->second;
    x.names.addAll(x.deferredNames.data(), x.deferredNames.size());
    x.deferredNames.clear();
    for (int f : x.deferredFeatures) {
      x.valueIndex(f).entries.addAll(x.deferredValues[f].data(), x.deferredValues[f].size());
      x.deferredValues[f].clear();
    }
    x.deferredFeatures.clear();
  }
  deferredCount_ = 0;
}

// A value shared by few objects loses its entry at once; one shared by many
// (a flag, a common code) keeps it until the next sweep.
void Store::dropValue(int32_t h, const Object* o, int f, const Scalar& old) {
  constexpr size_t kSearchedGroup = 64;
  Extent& x = extentOf(o);
  ValueIndex& index = x.valueIndex(f);
  if (!index.built) return;
  enterDeferred();
  if (index.entries.remove(valueKey(o->extent, old), h, kSearchedGroup)) return;
  if (++index.stale > index.entries.entries() / 2 + 1024) sweep(x, f);
}

// Drops the entries that no longer match their object's value, and repeats.
void Store::sweep(Extent& x, int f) {
  ValueIndex& index = x.valueIndex(f);
  std::vector<std::pair<uint32_t, int32_t>> live;
  live.reserve(index.entries.entries());
  index.entries.forAll([&](uint32_t key, int32_t h) {
    const Object* o = object(h);
    if (!o || o->extent != x.id) return;  // deleted, or its handle reused elsewhere
    Scalar v = read(o, f);
    if (indexed(v) && valueKey(o->extent, v) == key) live.emplace_back(key, h);
  });
  std::sort(live.begin(), live.end());
  live.erase(std::unique(live.begin(), live.end()), live.end());
  index.entries.clear();
  for (const auto& [key, h] : live) index.entries.add(key, h);
  index.stale = 0;
}

bool Store::valueIndexReady(int f, int32_t extent) const {
  const Extent* x = this->extent(extent);
  return !x || x->valueIndex(f).built;
}

// Every instance of a class with attribute f enters its value, as a write
// would have; the waiting entries of a bulk creation go in first.
void Store::buildValueIndex(int f, int32_t extent) {
  enterDeferred();
  auto it = extents_.find(extent);
  if (it == extents_.end()) return;
  Extent& x = *it->second;
  ValueIndex& index = x.valueIndex(f);
  if (index.built) return;
  const Metamodel& m = metamodelOfExtent(extent);
  const int owner = m.features[size_t(f)].owner;
  for (int k = 0; k < int(x.instances.size()); ++k) {
    if (!m.isA(k, owner)) continue;
    x.instances[size_t(k)].forEach([&](int32_t h) {
      const Object* o = object(h);
      Scalar v = read(o, f);
      if (indexed(v)) index.entries.add(valueKey(extent, v), h);
    });
  }
  index.stale = 0;
  index.built = true;
}

void Store::candidates(int f, int32_t extent, const Scalar& v, std::vector<int32_t>& out) const {
  settle();
  const Extent* x = this->extent(extent);
  if (!x) return;
  x->valueIndex(f).entries.forEach(valueKey(extent, v), [&](int32_t h, uint32_t) {
    if (object(h)) out.push_back(h);  // a stale entry may name a deleted object
  });
}

// ---- names within a namespace ----

void Store::nameIndexAdd(int32_t h, int32_t container, const char* name) {
  nameIndexAddHashed(h, container, hashText(name));
}

void Store::nameIndexAddHashed(int32_t h, int32_t container, uint64_t nameHash) {
  Extent* x = extentOfContainer(container);
  if (!x) return;
  // The scope of a name key is the namespace's handle, while value keys use the extent.
  uint32_t key = keyOf(container, nameHash);
  if (deferring_) {
    // Keeps the record reference beside the handle, which lookupName uses to reach the object
    // directly.
    x->deferredNames.push_back({key, h, handles.refOf(h)});
    defer(*x);
    return;
  }
  x->names.add(key, h, handles.refOf(h));
}

void Store::nameIndexRemove(int32_t h, int32_t container, const char* name) {
  // An entry still waiting would survive the removal and be added afterwards.
  enterDeferred();
  if (Extent* x = extentOfContainer(container))
    x->names.remove(keyOf(container, hashText(name)), h);
}

int32_t Store::lookupName(int32_t ns, const char* name) const {
  if (!name) return 0;
  settle();
  const Object* container = object(ns);
  const Extent* x = container ? extent(container->extent) : nullptr;
  if (!x) return 0;
  int32_t found = 0;
  x->names.forEach(keyOf(ns, hashText(name)), [&](int32_t h, uint32_t record) {
    // The slot's record reference spares the walk through the handle table.
    const Object* o = record ? static_cast<const Object*>(handles.record(record)) : object(h);
    const char* n = readMof(o, F_ModelElement_name).s;
    if (refMof(o, F_ModelElement_container) == ns && n && std::strcmp(n, name) == 0 && (found == 0 || h < found))
      found = h;
  });
  return found;
}

// ---- single-valued references ----


bool Store::refIsSet(const Object* o, int f) const {
  if (featureOf(o, f).target == kTargetInt) return (o->flagWord() >> placeOf(o, f).bit) & 1;
  return ref(o, f) != 0;
}

void Store::setRefRaw(int32_t h, Object* o, int f, int32_t value, bool set) {
  touch(h);
  const FeatureInfo& fi = featureOf(o, f);
  const Place at = placeOf(o, f);
  const bool mof = o->extent >= 0;
  if (f == F_ModelElement_container && mof) {
    const char* name = read(o, F_ModelElement_name).s;
    int32_t old = ref(o, f);
    if (old && name) nameIndexRemove(h, old, name);
    if (value && name) nameIndexAdd(h, value, name);
  }
  if (fi.heldByValue()) {
    int32_t old = ref(o, f);
    if (old != value) {
      held(old, -1);
      held(value, +1);
      if (!mm.classes[fi.target].holdersOffset) elementsHeldByValue_ += int64_t(value != 0) - (old != 0);
    }
  }
  if (mof && fi.target == kTargetCollection) noteAnyHolder(h, ref(o, f), set ? value : 0);
  slot<int32_t>(o, at.offset) = set ? value : 0;
  if (fi.target == kTargetInt) {
    uint32_t mark = 1u << at.bit;
    o->setFlagWord(set ? o->flagWord() | mark : o->flagWord() & ~mark);
  }
}

// ---- multi-valued features ----

const Links* Store::links(const Object* o) const {
  const ClassInfo& c = classInfoOf(o);
  if (!c.hasLinks) return nullptr;
  uint32_t n = slot<uint32_t>(o, c.linksOffset);
  return n ? &linkRecords_->all[n - 1] : nullptr;
}

Links& Store::linksFor(Object* o) {
  uint32_t& n = slot<uint32_t>(o, classInfoOf(o).linksOffset);
  if (!n && !freeLinks_.empty()) {
    n = freeLinks_.back();  // left empty by a deleted object
    freeLinks_.pop_back();
  } else if (!n) {
    linkRecords_->all.emplace_back();
    n = uint32_t(linkRecords_->all.size());
  }
  return linkRecords_->all[n - 1];
}

uint32_t* Store::holders(int32_t h) const {
  Object* o = object(h);
  if (!o || o->extent < 0) return nullptr;
  uint16_t offset = mm.classes[o->cls].holdersOffset;
  return offset ? &slot<uint32_t>(o, offset) : nullptr;
}

void Store::held(int32_t h, int delta) const {
  // Adding -1 as an unsigned number wraps round to a subtraction: 3 becomes 2.
  if (uint32_t* n = h ? holders(h) : nullptr) *n += uint32_t(delta);
}

void Store::heldInCollection(int f, int32_t h, int delta) {
  held(h, delta);
  if (!mm.classes[mm.features[f].target].holdersOffset) elementsHeldByValue_ += delta;
}

// Null until the feature gets its first collection; readers treat that as empty.
Collection* Store::featureCollection(const Object* o, int f) const {
  const Links* l = links(o);
  if (l)
    for (const LinkEntry& e : *l)
      if (e.feature == f) return e.collection();
  return nullptr;
}

Collection* Store::ensureFeatureCollection(int32_t h, Object* o, int f) {
  if (Collection* c = featureCollection(o, f)) return c;
  // Callers made sure of the room first (roomForCollections): nothing is
  // changed before the collection exists.
  int32_t ch = handles.allocate();
  uint32_t ref;
  void* room = ch ? handles.allocateCollectionRecord(ref) : nullptr;
  if (!room) {
    std::fprintf(stderr, "model repository: no room for a feature collection that was checked for\n");
    std::abort();
  }
  const FeatureInfo& fi = featureOf(o, f);
  auto* c = new (room) Collection();
  c->elementType = fi.model ? 0 : uint8_t(fi.target);
  c->model = fi.model;
  c->kind = fi.kind == FeatureKind::MultiLoc ? CollectionKind::List : CollectionKind::Set;
  c->handle = ch;
  c->owner = h;
  c->feature = f;
  linksFor(o).push_back({f, false, c});
  handles.publish(ch, ref);
  return c;
}

// With `create` false a missing list stays missing, so merely reading does not add an entry.
std::vector<std::string>* Store::strings(Object* o, int f, bool create) {
  if (const Links* l = links(o))
    for (const LinkEntry& e : *l)
      if (e.feature == f) return e.strings();
  if (!create) return nullptr;
  Links& l = linksFor(o);
  l.push_back({f, true, new std::vector<std::string>()});
  return l.back().strings();
}

bool Store::linkedTo(int32_t a, const Object* o, int f, int32_t b) const {
  const Metamodel& m = metamodelOf(o);
  const FeatureInfo& fi = m.features[size_t(f)];
  const Collection* mine = featureCollection(o, f);
  if (!mine || mine->items.empty()) return false;
  if (fi.opposite >= 0) {
    const Object* other = object(b);
    if (!other || (other->extent < 0) != (o->extent < 0) || !m.isA(classOf(other), m.features[size_t(fi.opposite)].owner))
      return false;
    if (m.features[size_t(fi.opposite)].single()) return ref(other, fi.opposite) == a;
    const Collection* theirs = featureCollection(other, fi.opposite);
    if (!theirs) return false;
    if (theirs->items.size() < mine->items.size())  // both ends hold the link: search the shorter
      return std::find(theirs->items.begin(), theirs->items.end(), a) != theirs->items.end();
  }
  return std::find(mine->items.begin(), mine->items.end(), b) != mine->items.end();
}

void Store::insert(Collection* c, int32_t e, int location) {
  // Any location outside the list appends: with three elements, 1 inserts before the second, while
  // 3 and -1 add at the end.
  if (location < 0 || size_t(location) >= c->items.size()) c->items.push_back(e);
  else c->items.insert(c->items.begin() + location, e);
}

// Removes the first occurrence and keeps the order of the rest.
bool Store::erase(Collection* c, int32_t e) {
  auto it = std::find(c->items.begin(), c->items.end(), e);
  if (it == c->items.end()) return false;
  c->items.erase(it);
  return true;
}

// ---- links ----

std::vector<int32_t> Store::linked(const Object* o, int f) const {
  if (featureOf(o, f).single()) {
    int32_t r = ref(o, f);
    return r ? std::vector<int32_t>{r} : std::vector<int32_t>{};
  }
  const Collection* c = featureCollection(o, f);
  return c ? c->items.toVector() : std::vector<int32_t>{};
}

void Store::endAdd(int32_t a, Object* o, int f, int32_t b, int location) {
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.single()) setRefRaw(a, o, f, b, true);
  else {
    touch(a);
    insert(ensureFeatureCollection(a, o, f), b, location);
    if (fi.heldByValue()) heldInCollection(f, b, +1);
  }
}

void Store::endRemove(int32_t a, Object* o, int f, int32_t b) {
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.single()) {
    if (ref(o, f) == b) setRefRaw(a, o, f, 0, false);
  } else if (Collection* c = featureCollection(o, f)) {
    touch(a);
    if (erase(c, b) && fi.heldByValue()) heldInCollection(f, b, -1);
  }
}

void Store::link(int32_t a, int f, int32_t b, int location) {
  Object* oa = object(a);
  Object* ob = object(b);
  const FeatureInfo& fi = featureOf(oa, f);
  int g = fi.opposite;
  if (fi.single()) {
    int32_t current = ref(oa, f);
    if (current == b) return;
    if (current) unlink(a, f, current);
  }
  if (g >= 0 && featureOf(ob, g).single()) {  // b keeps one partner at its end: it moves
    int32_t current = ref(ob, g);
    if (current) unlink(b, g, current);
  }
  if (__builtin_expect(fi.model, 0)) {  // one container: a part leaves the container it has by another association
    if (fi.flags & kModelComposite) leaveContainer(b, g);
    if (fi.flags & kModelContainer) leaveContainer(a, f);
  }
  endAdd(a, oa, f, b, location);
  if (g >= 0) endAdd(b, ob, g, a, -1);
}

void Store::leaveContainer(int32_t part, int keep) {
  const Object* o = object(part);
  for (int c : classInfoOf(o).containers)
    if (c != keep)
      if (int32_t current = ref(o, c)) unlink(part, c, current);
}

int32_t Store::modelContainer(const Object* o) const {
  for (int c : classInfoOf(o).containers)
    if (int32_t current = ref(o, c)) return current;
  return 0;
}

void Store::unlink(int32_t a, int f, int32_t b) {
  Object* oa = object(a);
  const int g = featureOf(oa, f).opposite;
  endRemove(a, oa, f, b);
  if (g >= 0) endRemove(b, object(b), g, a);
}

void Store::flush(int32_t a, int f) {
  // Safe to unlink within the loop, as linked returns a copy of the list.
  for (int32_t b : linked(object(a), f)) unlink(a, f, b);
}

const char* Store::linkRefusal(int32_t a, int f, int32_t b) const {
  const Object* ob = object(b);
  if (!ob) return "names no object";
  if (__builtin_expect(ob->extent < 0, 0)) {  // a model object: a's extent must be its own
    const Object* oa = object(a);
    if (oa->extent >= 0) return "is an object of a model extent";
    if (ob->extent != oa->extent) return "is an object of another extent";
    const Metamodel& m = metamodelOf(oa);
    const FeatureInfo& fi = m.features[size_t(f)];
    if (fi.target >= 0 && !m.isA(classOf(ob), fi.target)) return "is not of the feature's type";
    if (fi.flags & (kModelComposite | kModelContainer)) {
      int32_t inner = fi.flags & kModelComposite ? b : a;  // the part
      int32_t outer = fi.flags & kModelComposite ? a : b;  // its new container
      for (int32_t up = outer; up; up = modelContainer(object(up)))
        if (up == inner) return "would make a containment cycle";
    }
    return roomForCollections(collectionsNeeded(a, f, b));
  }
  const FeatureInfo& fi = mm.features[f];
  if (fi.target >= 0 && !mofIsA(ob->cls, fi.target)) return "is not of the feature's type";
  if (f == F_ModelElement_container || f == F_Namespace_contents) {
    int32_t inner = f == F_ModelElement_container ? a : b;   // the element to be contained
    int32_t outer = f == F_ModelElement_container ? b : a;   // its new namespace
    for (int32_t up = outer; up; up = ref(object(up), F_ModelElement_container))
      if (up == inner) return "would make a containment cycle";
  }
  if (f == F_GeneralizableElement_supertypes) {
    if (ob->cls != object(a)->cls) return "is a supertype of another kind";
    std::vector<int32_t> todo{b};
    std::unordered_set<int32_t> seen;
    while (!todo.empty()) {
      int32_t g = todo.back();
      todo.pop_back();
      if (g == a) return "would make a generalization cycle";
      if (!seen.insert(g).second) continue;
      for (int32_t s : linked(object(g), F_GeneralizableElement_supertypes)) todo.push_back(s);
    }
  }
  return roomForCollections(collectionsNeeded(a, f, b));
}

int Store::collectionsNeeded(int32_t a, int f, int32_t b) const {
  const Object* oa = object(a);
  const FeatureInfo& fi = featureOf(oa, f);
  int n = !fi.single() && !featureCollection(oa, f);
  if (fi.opposite >= 0 && !featureOf(oa, fi.opposite).single())  // the other end is of a's metamodel
    if (const Object* ob = object(b)) n += !featureCollection(ob, fi.opposite);
  return n;
}

const char* Store::roomForCollections(int n) const {
  // A collection takes one handle and one record, so n stands for both. With nothing to create,
  // the locks in roomFor are avoided.
  return n ? handles.roomFor(n, sizeof(Collection), n) : nullptr;
}

}  // namespace repo
