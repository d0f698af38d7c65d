// The object store: handles, objects, collections, links and indexes.
//
// Every function here expects the caller to hold the store's lock (shared to
// read, exclusive to change); the C functions in api.cpp take it, once per
// call, and never call one another.
#ifndef REPOSITORY_STORE_HPP
#define REPOSITORY_STORE_HPP

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "handle_index.hpp"
#include "memory.hpp"
#include "metamodel.hpp"

namespace repo {

// ---- the lock: many readers in parallel, one writer at a time ----
//
// Readers count themselves in one of many cache-line sized slots (a thread
// keeps its slot for life), so readers on different cores touch no common
// cache line.  A writer raises its flag and waits for every slot to drain;
// readers that see the flag step back and wait on the writer's mutex, so a
// stream of readers cannot starve a writer.
class ReaderSlotLock {
 public:
  void lockShared();
  void unlockShared();
  void lock();
  void unlock();

 private:
  static constexpr int kSlots = 64;
  struct alignas(64) Slot {
    std::atomic<int> readers{0};
  };
  Slot slots_[kSlots];
  std::atomic<bool> writing_{false};
  std::mutex writer_;
  static int mySlot();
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
  std::vector<int32_t> items;
};

// A multi-valued feature of one object: its collection, or its Strings.
struct LinkEntry {
  int32_t feature;
  Collection* collection;
  std::vector<std::string>* strings;
};
using Links = std::vector<LinkEntry>;

// A plain value, as read from or written to an attribute.
struct Scalar {
  VType type;
  int32_t i = 0;         // INT, BOOL
  double d = 0;          // REAL
  const char* s = nullptr;  // STRING, CHAR (NULL: no value)
};

// ---- handles: never reused, published for lock-free lookup ----
class HandleTable {
 public:
  // A fresh handle; threads draw them in blocks, so no shared counter is touched per call.
  int32_t allocate();
  void publish(int32_t h, void* record);
  void* get(int32_t h) const {
    if (h <= 0) return nullptr;
    std::atomic<void*>* chunk = chunks_[h >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? chunk[h & (kChunkSize - 1)].load(std::memory_order_acquire) : nullptr;
  }

 private:
  static constexpr int kChunkBits = 18;
  static constexpr int kChunkSize = 1 << kChunkBits;
  static constexpr int kChunks = 1 << (31 - kChunkBits);
  std::atomic<std::atomic<void*>*> chunks_[kChunks] = {};
  std::atomic<int64_t> next_{1};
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

struct Extent {
  std::vector<int32_t> instances[kClassCount];  // direct instances, by class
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

  int32_t createObject(int cls, int32_t extent);  // exclusive lock; 0 when out of handles
  // A new free collection (shared lock is enough: nobody sees it before its handle is returned).
  int32_t createCollection(int elementType, CollectionKind kind, std::vector<int32_t> items);

  const Extent* extent(int32_t e) const {
    auto it = extents_.find(e);
    return it == extents_.end() ? nullptr : it->second.get();
  }

  // plain attributes
  Scalar read(const Object* o, int f) const;
  void write(int32_t h, Object* o, int f, const Scalar& v);  // keeps the indexes in step
  static bool isDefault(const Scalar& v);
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
  static void erase(Collection* c, int32_t e);

  // links: both ends kept in step
  void link(int32_t a, int f, int32_t b, int location);
  void unlink(int32_t a, int f, int32_t b);
  void flush(int32_t a, int f);
  // Elements currently at end `f` of `a`.
  std::vector<int32_t> linked(const Object* o, int f) const;
  // Why linking b at end f of a is refused, or nullptr when it may be made.
  const char* linkRefusal(int32_t a, int f, int32_t b) const;

  // indexes
  int32_t lookupName(int32_t ns, const char* name) const;  // 0 when none
  // Handles whose attribute f may equal v in the extent (a superset: check each).
  void candidates(int f, int32_t extent, const Scalar& v, std::vector<int32_t>& out) const;

 private:
  void* allocateObject(size_t bytes);
  Links*& links(Object* o) const;
  void indexValue(int32_t h, const Object* o, int f, const Scalar& v);
  void dropValue(int32_t h, const Object* o, int f, const Scalar& old);
  void sweep(int f);
  void nameIndexAdd(int32_t h, int32_t container, const char* name);
  void nameIndexRemove(int32_t h, int32_t container, const char* name);
  void endAdd(int32_t a, int f, int32_t b, int location);
  void endRemove(int32_t a, int f, int32_t b);

  std::unordered_map<int32_t, std::unique_ptr<Extent>> extents_;
  ValueIndex values_[kFeatureCount];  // plain attributes: (extent, value) -> handles
  HandleIndex names_;                 // (container, name) -> handle
  TextStore texts_;
  char* arena_ = nullptr;
  size_t arenaLeft_ = 0;
};

Store& store();

uint64_t hashText(const char* s);
uint64_t mix(uint64_t a, uint64_t b);
uint32_t valueKey(int32_t extent, const Scalar& v);
uint32_t fold(uint64_t x);

}  // namespace repo

#endif
