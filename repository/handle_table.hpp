// Handles and record space: the table from handles to records.
//
// Private to the store: only store.hpp (whose inline lookups of an object
// by handle read it) and the store's own files include it.
#ifndef REPOSITORY_HANDLE_TABLE_HPP
#define REPOSITORY_HANDLE_TABLE_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "thread_state.hpp"

namespace repo {

// Records live in 2 MiB blocks and the table holds 4-byte references to
// them: the block's number and the record's 8-byte unit within it.  The
// handles of deleted objects are never issued again; those of released
// collections go back to a pool, and so do the unused handles of a thread's
// block when the thread exits.  Running out of handles or of record space
// is an answer (0, with tState.shortage saying which), never an abort.
//
// What a thread keeps to itself, so that making and releasing collections
// touch a shared lock only once in many calls: a block of handles, room for
// collection records, and its releases not yet handed to the store.
struct ThreadCache {
  static constexpr uint32_t kHandles = 64, kRooms = 32, kReleases = 64;
  int32_t next, count;  // handles[next..count) are the thread's to give
  int32_t handles[kHandles];
  uint32_t rooms;       // references of zeroed collection records
  uint32_t room[kRooms];
  uint32_t released;
  size_t releasedBytes;
  int32_t releasedHandle[kReleases];
  uint32_t releasedRef[kReleases];
};
// The calling thread's cache, made at its first use; nullptr when memory is out.
ThreadCache* threadCache();

class HandleTable {
 public:
  // A handle for a new record, or 0 when none is left.  Threads draw them
  // in blocks, so no shared counter is touched per call.
  int32_t allocate();
  // Takes back the handle the thread was just given (its record found no room).
  void giveBack(int32_t h);
  // Zeroed, 8-byte aligned room for a record and the reference to publish
  // it by; nullptr when the record space is used up.
  void* allocateRecord(size_t bytes, uint32_t& ref);
  void* allocateCollectionRecord(uint32_t& ref);  // from the thread's rooms
  // The record's room is reused by later records of the same size.
  void freeRecord(uint32_t ref, size_t bytes);
  void freeRecords(const std::vector<uint32_t>& refs, size_t bytes);
  void publish(int32_t h, uint32_t ref);
  // Makes h name nothing if it still names `ref`; false when another thread did first.
  bool retract(int32_t h, uint32_t ref);
  // Handles named nothing since an exclusive section: they may be issued
  // again, first in first out, once kReuseDelay others came back after
  // them (sooner only when no fresh handle is left).  A caller that keeps
  // a released handle then meets something new under it only after that
  // many other releases, not at the next creation.
  void recycle(const std::vector<int32_t>& free);
  static constexpr size_t kReuseDelay = size_t(1) << 16;
  // The unused handles and rooms of an exiting thread, back for others.
  void returnCache(ThreadCache* cache);
  // Holds the record space's mutex from on until off, for a bulk creation
  // under the exclusive lock: its many records then take no lock each.
  // Only a thread's exit waits for it meanwhile (readers, who also make
  // records, are kept out by the exclusive lock).
  void holdRecords(bool on);
  // Why `handles` handles and `records` records of `bytes` each could not
  // all be had now, or nullptr.  Exact under the exclusive lock.
  const char* roomFor(int handles, size_t bytes, int records) const;

  // The reference of h's record, or 0.
  uint32_t refOf(int32_t h) const {
    if (h <= 0) return 0;
    std::atomic<uint32_t>* chunk = chunks_[h >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? chunk[h & (kChunkSize - 1)].load(std::memory_order_acquire) : 0;
  }
  // The record of a reference that is not 0.
  void* record(uint32_t ref) const {
    return blocks_[ref >> kUnitBits].load(std::memory_order_relaxed) + size_t(ref & (kBlockUnits - 1)) * 8;
  }
  void* get(int32_t h) const {
    uint32_t ref = refOf(h);
    return ref ? record(ref) : nullptr;
  }

  // How many handles were ever drawn fresh (reused ones not counted), and
  // how many 8-byte units of record space were ever carved out of blocks.
  int64_t drawn() const;
  uint64_t carved() const;
  // For tests: no fresh handle above `last`, no more than `blocks` record blocks.
  void limitHandles(int64_t last);
  void limitRecordBlocks(uint32_t blocks);

  // Write stamps: per handle, the epoch of the last exclusive section that
  // changed what the object's features answer (0: none since it was made).
  // 8 bytes a handle, a chunk made with the handle chunk it stands beside.
  // Stored relaxed: the epoch's release store at unlock publishes them.
  void stamp(int32_t h, uint64_t epoch) {
    stamps_[h >> kChunkBits].load(std::memory_order_relaxed)[h & (kChunkSize - 1)].store(epoch, std::memory_order_relaxed);
  }
  // The stamps of handles chunk << kStampChunkBits ..., or nullptr while that chunk does not exist.
  const std::atomic<uint64_t>* stampChunk(int chunk) const {
    return chunk >= 0 && chunk < kChunks ? stamps_[chunk].load(std::memory_order_acquire) : nullptr;
  }
  static constexpr int kStampChunkBits = 19;

 private:
  static constexpr int kChunkBits = kStampChunkBits;  // 2 MiB of references
  static constexpr int kChunkSize = 1 << kChunkBits;
  static constexpr int kChunks = 1 << (31 - kChunkBits);
  static constexpr int kUnitBits = 18;   // 2 MiB blocks of 8-byte units
  static constexpr uint32_t kBlockUnits = 1u << kUnitBits;
  static constexpr int kBlocks = 1 << (32 - kUnitBits);
  static constexpr uint32_t kMaxUnits = 64;  // records of up to 512 bytes
  bool refill(ThreadCache* cache);
  bool refillRooms(ThreadCache* cache);
  void* carve(uint32_t units, uint32_t& ref);  // under records_
  bool ensureChunk(int32_t h);

  std::atomic<std::atomic<uint32_t>*> chunks_[kChunks] = {};
  std::atomic<std::atomic<uint64_t>*> stamps_[kChunks] = {};
  mutable std::mutex pool_;              // the fresh counter and the reusable handles
  int64_t next_ = 1;
  int64_t last_ = INT32_MAX;
  std::deque<int32_t> reusable_;  // oldest first
  std::atomic<char*> blocks_[kBlocks] = {};
  mutable std::mutex records_;  // collections are made under the shared lock
  uint32_t blockCount_ = 0;
  uint32_t blockLimit_ = kBlocks;
  uint32_t unitsUsed_ = kBlockUnits;  // of the last block
  std::vector<uint32_t> freeRecords_[kMaxUnits + 1];  // by size in units
};

}  // namespace repo

#endif
