// The object store: handles, objects, collections, links and indexes.
//
// Every function here expects the caller to hold the store's lock (shared to
// read, exclusive to change); the C functions in api.cpp take it, once per
// call, and never call one another.
#ifndef REPOSITORY_STORE_HPP
#define REPOSITORY_STORE_HPP

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "handle_index.hpp"
#include "handle_vector.hpp"
#include "memory.hpp"
#include "metamodel.hpp"
#include "store_view.hpp"

namespace repo {

// ---- what the library keeps per thread ----
//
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

// ---- the lock: many readers in parallel, one writer at a time ----
//
// Every thread that reads owns a cache-line sized slot (taken at its first
// read, given back at its exit), so readers touch no common cache line and
// no atomic read-modify-write.  A reader marks its slot busy, then looks at
// the writer flag; a writer raises the flag, then waits for every slot to be
// idle.  That store-then-load on both sides needs a full barrier on each: the
// reader's is only a compiler barrier, and the writer makes up for it with
// membarrier(), which runs a barrier on every CPU running one of our threads.
// Without membarrier (or under ThreadSanitizer, which does not model it) both
// sides use sequentially consistent atomics instead.  Readers that see the
// flag step back and wait on the writer's mutex, so writers are not starved.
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

  Chunk first_;
  std::atomic<bool> writing_{false};
  std::mutex writer_;
  std::mutex registry_;                // taking and giving back slots
  std::atomic<int> slotsTaken_{0};
  bool asymmetric_ = false;            // membarrier registered
  alignas(64) std::atomic<uint64_t> epoch_{0};  // a line of its own: callers poll it
};

// ---- records in the handle table ----

constexpr uint8_t kCollectionTag = 0xFF;  // first byte of a Collection; objects hold their ClassId

enum class CollectionKind : uint8_t { Set, Array, List };

struct Object {
  uint8_t cls;
  uint8_t flags[3];  // 24 flag bits: BOOL values, "set" marks, enumeration codes
  int32_t extent;
  // slots follow, laid out by ClassInfo::offset
  uint32_t flagWord() const { return flags[0] | uint32_t(flags[1]) << 8 | uint32_t(flags[2]) << 16; }
  void setFlagWord(uint32_t w) {
    flags[0] = uint8_t(w);
    flags[1] = uint8_t(w >> 8);
    flags[2] = uint8_t(w >> 16);
  }
};

struct Collection {
  uint8_t tag = kCollectionTag;
  uint8_t elementType = 0;  // ClassId
  CollectionKind kind = CollectionKind::Set;
  int32_t handle = 0;
  int32_t owner = 0;        // the object whose feature this is, or 0 for a free collection
  int32_t feature = -1;
  HandleVector items;
};

// A multi-valued feature of one object: its collection, or its Strings.
struct LinkEntry {
  int32_t feature;
  bool holdsStrings;
  void* what;
  Collection* collection() const { return holdsStrings ? nullptr : static_cast<Collection*>(what); }
  std::vector<std::string>* strings() const {
    return holdsStrings ? static_cast<std::vector<std::string>*>(what) : nullptr;
  }
};

// The multi-valued features in use of one object.  Most objects that have
// any have one (a class's contents), which is kept in the record itself;
// more go to the heap.
class Links {
 public:
  Links() = default;
  Links(const Links&) = delete;
  Links& operator=(const Links&) = delete;
  ~Links() { clear(); }
  const LinkEntry* begin() const { return count_ > 1 ? many_ : &one_; }
  const LinkEntry* end() const { return begin() + count_; }
  const LinkEntry& back() const { return begin()[count_ - 1]; }
  void push_back(const LinkEntry& e) {
    if (count_ == 0) {
      one_ = e;
    } else {
      auto* more = static_cast<LinkEntry*>(std::malloc((count_ + 1) * sizeof(LinkEntry)));
      if (!more) throw std::bad_alloc();
      std::memcpy(more, begin(), count_ * sizeof(LinkEntry));
      more[count_] = e;
      if (count_ > 1) std::free(many_);
      many_ = more;
    }
    ++count_;
  }
  void clear() {
    if (count_ > 1) std::free(many_);
    count_ = 0;
  }

 private:
  uint32_t count_ = 0;
  union {
    LinkEntry one_;
    LinkEntry* many_;
  };
};

// A plain value, as read from or written to an attribute.
struct Scalar {
  VType type;
  int32_t i = 0;         // INT, BOOL
  double d = 0;          // REAL
  const char* s = nullptr;  // STRING, CHAR (NULL: no value)
};

// ---- handles and record space ----
//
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

// An index of one attribute's values.  A change removes the old entry,
// except from a long group (a value many objects share): there it stays, as
// a stale entry that queries skip (every hit is checked against the live
// value anyway), until stale entries are half as many as live ones and the
// index is swept.
struct ValueIndex {
  HandleIndex entries;
  size_t stale = 0;
};

// Handles in the order they were added, in chunks of at most 4096: a long
// list grows without copying and leaves no freed buffers behind.  The
// handles of deleted objects stay in it, skipped (they name nothing for
// ever), until they are many; then they are dropped in one pass.
class HandleList {
 public:
  explicit HandleList(const HandleTable* table = nullptr) : table_(table) {}
  void push_back(int32_t h) {
    if (chunks_.empty() || chunks_.back().size() == kChunk) {
      chunks_.emplace_back();
      if (chunks_.size() > 1) chunks_.back().reserve(kChunk);  // the first grows as needed
    }
    chunks_.back().push_back(h);
    ++size_;
  }
  template <class F>
  void forEach(F f) const {
    for (const std::vector<int32_t>& chunk : chunks_)
      for (int32_t h : chunk)
        if (gone_ == 0 || table_->refOf(h)) f(h);
  }
  void appendTo(std::vector<int32_t>& out) const {
    if (gone_ == 0) {
      for (const std::vector<int32_t>& chunk : chunks_) out.insert(out.end(), chunk.begin(), chunk.end());
      return;
    }
    forEach([&](int32_t h) { out.push_back(h); });
  }
  bool empty() const { return size_ == gone_; }
  // Notes that `n` of its handles name nothing now.
  void noteGone(size_t n) {
    gone_ += n;
    if (gone_ * 2 > size_ + 2 * kChunk) compact();
  }

 private:
  static constexpr size_t kChunk = 4096;
  void compact() {
    HandleList rest(table_);
    forEach([&](int32_t h) { rest.push_back(h); });
    chunks_.swap(rest.chunks_);
    size_ = rest.size_;
    gone_ = 0;
  }
  const HandleTable* table_;
  std::vector<std::vector<int32_t>> chunks_;
  size_t size_ = 0;  // handles held, gone ones included
  size_t gone_ = 0;
};

// An extent: its direct instances and its indexes.  Each extent indexes
// its own objects' values and the names under its own containers, so that
// a model read into a new extent fills tables of its own size instead of
// growing (and rehashing) tables that hold the whole store; every query of
// an index names its extent, or a container in it.
struct Extent {
  explicit Extent(int32_t number, const HandleTable* table) : id(number) {
    for (HandleList& l : instances) l = HandleList(table);
  }
  const int32_t id;
  HandleList instances[kClassCount];  // direct instances, by class
  ValueIndex values[kFeatureCount];   // plain attributes: (extent, value) -> handles
  RecordHandleIndex names;            // (container, name) -> handle and its record
  // Entries waiting while the store defers them (Store::deferIndexEntries).
  std::vector<RecordHandleIndex::Entry> deferredNames;
  std::vector<HandleIndex::Entry> deferredValues[kFeatureCount];
  std::vector<int> deferredFeatures;  // those with values waiting
  bool deferred = false;              // entries waited here since deferring began
};

class Store {
 public:
  Store();
  const Metamodel& mm;
  ReaderSlotLock lock;
  HandleTable handles;

  // records
  Object* object(int32_t h) const {
    void* p = handles.get(h);
    return p && *static_cast<uint8_t*>(p) != kCollectionTag ? static_cast<Object*>(p) : nullptr;
  }
  Collection* collection(int32_t h) const {
    void* p = handles.get(h);
    return p && *static_cast<uint8_t*>(p) == kCollectionTag ? static_cast<Collection*>(p) : nullptr;
  }
  bool isA(int32_t h, int cls) const {
    Object* o = object(h);
    return o && mm.isA(o->cls, cls);
  }

  // Marks object h as changed by the exclusive section under way: its
  // stamp becomes the epoch that section publishes at unlock.  The few
  // functions every write goes through call it (write, setRefRaw, the ends
  // of links, createObject, the delete, the lists of texts).
  void touch(int32_t h) { handles.stamp(h, lock.epoch().load(std::memory_order_relaxed) + 1); }

  // Both return 0 when there is no room, with tState.shortage saying why.
  int32_t createObject(int cls, int32_t extent);  // exclusive lock
  // The extent's record (its instance lists and indexes), made on first
  // use (exclusive lock); it stays where it is until the extent's last
  // object is deleted.  The last one asked for is kept at hand: writes
  // come many in a row to one extent.
  Extent& extentFor(int32_t extent) {
    return atHand_ && atHand_->id == extent ? *atHand_ : extentMade(extent);
  }
  // A new free collection (shared lock is enough: nobody sees it before its handle is returned).
  int32_t createCollection(int elementType, CollectionKind kind, std::vector<int32_t> items);

  // ---- ends of records (lifetime.cpp) ----
  // Why the free collection h cannot be released, or nullptr.
  const char* releaseRefusal(int32_t h) const;
  // Releases it (shared lock): h names nothing at once; its room and handle
  // are reclaimed by a later reclaim(), in an exclusive section.  False when
  // another thread released it first; reclaimDue tells when enough waits that
  // the caller should take the exclusive lock for it.
  bool release(int32_t h, bool& reclaimDue);
  // Hands a thread's releases to the store; true when a reclaim is due.
  bool handOver(ThreadCache* cache);
  struct Retired {
    int32_t handle;
    uint32_t ref;
  };
  // The releases waiting, the calling thread's too: taken in an exclusive
  // section, after which no reader can hold them, and destroyed then, with
  // or without the lock.
  std::vector<Retired> takeRetired();
  void destroyRetired(const std::vector<Retired>& batch);
  void reclaim();  // both, under the exclusive lock
  // Whether an `any` holds collection h (sequenceVal, structVal): its
  // release must then empty them, under the exclusive lock.
  bool heldByAny(int32_t h) const { return !anyHolders_.empty() && anyHolders_.count(h) != 0; }
  // Empties every `any` value that holds collection h (exclusive lock).
  void emptyAnyHolders(int32_t h);
  // Deletes the objects, everything they contain, and the values only they
  // hold (exclusive lock); returns how many objects went.
  size_t remove(const std::vector<int32_t>& roots);
  // The extents holding at least one object, in increasing order.
  std::vector<int32_t> extentsInUse() const;
  // The objects of an extent, any class.
  std::vector<int32_t> instancesIn(int32_t extent) const;
  // How many feature collections linking b at end f of a would make.
  int collectionsNeeded(int32_t a, int f, int32_t b) const;
  // Why `n` feature collections could not be made now, or nullptr.
  const char* roomForCollections(int n) const;

  const Extent* extent(int32_t e) const {
    auto it = extents_.find(e);
    return it == extents_.end() ? nullptr : it->second.get();
  }

  // plain attributes
  Scalar read(const Object* o, int f) const;
  void write(int32_t h, Object* o, int f, const Scalar& v);  // keeps the indexes in step
  // write() for a feature that holds its default (as in a fresh object):
  // nothing old to take out of the indexes or to free.  False, and nothing
  // done, when it holds something else.
  bool writeOverDefault(int32_t h, Object* o, int f, const Scalar& v);
  static bool isDefault(const Scalar& v);
  // Whether the value index holds v (else a find walks the instances).
  static bool indexed(const Scalar& v);
  static bool equal(const Scalar& a, const Scalar& b);

  // single-valued references (handles, or an int with a "set" mark)
  int32_t ref(const Object* o, int f) const;
  bool refIsSet(const Object* o, int f) const;
  void setRefRaw(int32_t h, Object* o, int f, int32_t value, bool set);

  // multi-valued features
  Collection* featureCollection(const Object* o, int f) const;  // nullptr until first needed
  Collection* ensureFeatureCollection(int32_t h, Object* o, int f);  // exclusive lock
  std::vector<std::string>* strings(Object* o, int f, bool create);
  // Whether b is at end f of a; answered from b's end when that is cheaper.
  bool linkedTo(int32_t a, const Object* o, int f, int32_t b) const;
  static void insert(Collection* c, int32_t e, int location);
  static bool erase(Collection* c, int32_t e);

  // links: both ends kept in step
  void link(int32_t a, int f, int32_t b, int location);
  void unlink(int32_t a, int f, int32_t b);
  void flush(int32_t a, int f);
  // Elements currently at end `f` of `a`.
  std::vector<int32_t> linked(const Object* o, int f) const;
  // Why linking b at end f of a is refused, or nullptr when it may be made.
  const char* linkRefusal(int32_t a, int f, int32_t b) const;

  // What reads without changing anything may see (store_view.hpp).
  StoreView view() const { return StoreView(); }

  // indexes
  int32_t lookupName(int32_t ns, const char* name) const;  // 0 when none
  // Handles whose attribute f may equal v in the extent (a superset: check each).
  void candidates(int f, int32_t extent, const Scalar& v, std::vector<int32_t>& out) const;

  // While on (a bulk creation, the writer lock held), the entries that
  // writes add to the index of names and to the value indexes wait aside,
  // up to kDeferredEntries of them, and are entered together, each index
  // reserved once for them and their slots fetched ahead
  // (HandleIndex::addAll): in an index bigger than the caches the misses
  // then overlap instead of following one another.  Whatever reads or
  // removes index entries enters those waiting first, and turning it off
  // enters them: off again before the lock is let go.
  void deferIndexEntries(bool on);
  static constexpr size_t kDeferredEntries = size_t(1) << 16;
  // Room in the index of names under the containers of an extent for
  // `more` entries, made at once.
  void reserveNames(int32_t extent, size_t more) { extentFor(extent).names.reserve(more); }
  // The same in the index of attribute f's values in an extent.
  void reserveValues(int32_t extent, int f, size_t more) { extentFor(extent).values[f].entries.reserve(more); }

 private:
  friend class Deletion;  // lifetime.cpp
  friend class StoreView;
  const Links* links(const Object* o) const;  // nullptr until one is needed
  Links& linksFor(Object* o);
  void indexValue(int32_t h, const Object* o, int f, const Scalar& v);
  void indexValueKey(int32_t h, const Object* o, int f, uint32_t key);
  void dropValue(int32_t h, const Object* o, int f, const Scalar& old);
  void sweep(Extent& x, int f);
  // The extent of an object, or of a container (nullptr when it names no
  // object): for writers, who may keep the last one at hand.
  Extent& extentOf(const Object* o) { return extentFor(o->extent); }
  Extent* extentOfContainer(int32_t container);
  Extent& extentMade(int32_t extent);  // extentFor() past the one at hand
  void defer(Extent& x);
  void enterDeferred();
  // For the readers of the indexes (const): what waits is entered first.
  // Entries wait only inside an exclusive section, so no reader that holds
  // the shared lock ever gets here with work to do.
  void settle() const {
    if (__builtin_expect(deferredCount_ != 0, 0)) const_cast<Store*>(this)->enterDeferred();
  }
  void nameIndexAdd(int32_t h, int32_t container, const char* name);
  void nameIndexAddHashed(int32_t h, int32_t container, uint64_t nameHash);
  void nameIndexRemove(int32_t h, int32_t container, const char* name);
  void endAdd(int32_t a, int f, int32_t b, int location);
  void endRemove(int32_t a, int f, int32_t b);
  // Holders of value records (features without an other end, e.g. multiplicity).
  uint32_t* holders(int32_t h) const;
  void held(int32_t h, int delta) const;
  void heldInCollection(int f, int32_t h, int delta);
  void freeObject(Object* o, uint32_t ref, std::vector<int32_t>& freeHandles);  // its handle retracted

  std::mutex retiring_;            // releases run under the shared lock
  std::vector<Retired> retired_;   // released collections waiting for reclaim()
  size_t retiredBytes_ = 0;
  std::atomic<size_t> retiredWaiting_{0};  // retired_.size(), read without the mutex
  std::vector<uint32_t> freeLinks_;  // numbers of Links records to reuse
  int64_t elementsHeldByValue_ = 0;  // objRefVal and elementInError set: a delete looks for them
  // Collection handle -> the `any` records whose sequenceVal or structVal
  // holds it, so that a release or a delete empties them (setRefRaw keeps it).
  std::unordered_multimap<int32_t, int32_t> anyHolders_;
  void noteAnyHolder(int32_t any, int32_t old, int32_t now);

  std::unordered_map<int32_t, std::unique_ptr<Extent>> extents_;
  Extent* atHand_ = nullptr;          // the extent a writer used last (writers only)
  bool deferring_ = false;
  size_t deferredCount_ = 0;          // entries waiting, all extents
  std::vector<int32_t> deferredIn_;   // the extents where any waited since deferring began
  std::deque<Links> linkRecords_;     // numbered from 1 by the objects' links slots; never moved
  TextStore texts_;
};

template <class T>
inline T& slot(const Object* o, uint16_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<Object*>(o)) + offset);
}

inline Scalar Store::read(const Object* o, int f) const {
  const FeatureInfo& fi = mm.features[f];
  const ClassInfo& c = mm.classes[o->cls];
  Scalar v{fi.type};
  switch (fi.type) {
    case VType::INT:
    case VType::BOOL:
      v.i = c.width[f] ? int32_t((o->flagWord() >> c.bit[f]) & ((1u << c.width[f]) - 1))
                       : slot<int32_t>(o, c.offset[f]);
      break;
    case VType::REAL: v.d = slot<double>(o, c.offset[f]); break;
    case VType::STRING:
    case VType::CHAR:
      if ((o->flagWord() >> c.bit[f]) & 1) v.s = &slot<char>(o, c.offset[f]);
      else v.s = slot<char*>(o, c.offset[f]);
      break;
  }
  return v;
}

// The one store: built when the library is loaded, never destroyed (other
// threads and exit handlers may still call in while the process ends).
extern Store& theStore;
inline Store& store() { return theStore; }

uint64_t hashText(const char* s);
uint64_t mix(uint64_t a, uint64_t b);
// The key of a hash in an index scoped by an extent or a container.
uint32_t keyOf(int32_t scope, uint64_t hash);
uint32_t valueKey(int32_t extent, const Scalar& v);
uint32_t fold(uint64_t x);

}  // namespace repo

#endif
