// The object store: handles, objects, collections, links and indexes.
//
// The front door of the store: the layers above (the operations of
// features.cpp, queries.cpp, api.cpp, models.cpp, the interchange in xmi/,
// the extensions) include this header and no other of the store's.  The
// lock (store_lock.hpp), the handle table (handle_table.hpp) and the records
// behind objects (records.hpp) are private: this header includes the first
// two only because the Store holds them and its hottest paths (entering the
// lock, finding an object by handle) are inline.
//
// Every function here expects the caller to hold the store's lock (shared to
// read, exclusive to change), taken by a ReadSection or a WriteSection; the
// C functions take it once per call and never call one another.
#ifndef REPOSITORY_STORE_HPP
#define REPOSITORY_STORE_HPP

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "handle_table.hpp"
#include "handle_vector.hpp"
#include "memory.hpp"
#include "metamodel.hpp"
#include "store_lock.hpp"
#include "store_view.hpp"
#include "thread_state.hpp"

namespace repo {

// ---- records in the handle table ----

constexpr uint8_t kCollectionTag = 0xFF;  // first byte of a Collection; objects hold their class number

enum class CollectionKind : uint8_t { Set, Array, List };

// An object's header.  `extent` >= 0: an element of the MOF Model, `cls`
// its ClassId; < 0: an object of a model extent, `cls` its class number in
// the extent's metamodel (kWideClassNumber and up: see Store::classOf).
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
  uint8_t elementType = 0;  // ClassId (MOF collections)
  CollectionKind kind = CollectionKind::Set;
  bool model = false;       // holds objects of model extents: no MOF function reads it
  int32_t handle = 0;
  int32_t owner = 0;        // the object whose feature this is, or 0 for a free collection
  int32_t feature = -1;
  HandleVector items;
};

template <class T>
inline T& slot(const Object* o, uint16_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<Object*>(o)) + offset);
}

struct Links;
struct LinkRecords;
struct Extent;

// A plain value, as read from or written to an attribute.
struct Scalar {
  VType type;
  int32_t i = 0;         // INT, BOOL
  double d = 0;          // REAL
  const char* s = nullptr;  // STRING, CHAR (NULL: no value)
};

class Store {
 public:
  Store();
  ~Store();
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
  bool isA(int32_t h, int cls) const {  // of the MOF Model
    Object* o = object(h);
    return o && o->extent >= 0 && mofIsA(o->cls, cls);
  }

  // ---- metamodels and model extents (models.cpp) ----
  //
  // The metamodel an object's class and features are numbered in: the MOF
  // Model for extents >= 0 (one branch), else its model extent's.
  const Metamodel& metamodelOf(const Object* o) const {
    return __builtin_expect(o->extent >= 0, 1) ? mm : *models_[size_t(-int64_t(o->extent) - 1)].metamodel;
  }
  const Metamodel& metamodelOfExtent(int32_t extent) const {
    return extent >= 0 ? mm : *models_[size_t(-int64_t(extent) - 1)].metamodel;
  }
  // An object's class, a feature of it, and where that feature's value
  // is: for the MOF Model from flat tables made at start (a load each, as
  // when its layout was fixed at compile time), else from its metamodel's.
  const ClassInfo& classInfoOf(const Object* o) const {
    return __builtin_expect(o->extent >= 0, 1) ? mofClasses_[o->cls] : metamodelOf(o).classes[size_t(classOf(o))];
  }
  const FeatureInfo& featureOf(const Object* o, int f) const {
    return __builtin_expect(o->extent >= 0, 1) ? mofFeatures_[f] : metamodelOf(o).features[size_t(f)];
  }
  Place placeOf(const Object* o, int f) const {
    if (__builtin_expect(o->extent >= 0, 1)) return mofPlaces_[size_t(o->cls) * kFeatureCount + size_t(f)];
    return metamodelOf(o).classes[size_t(classOf(o))].at[size_t(f)];
  }
  // read() and ref() for code that knows o is an element of the MOF Model
  // (the index of names): no branch for model objects.
  Scalar readMof(const Object* o, int f) const;
  int32_t refMof(const Object* o, int f) const {
    return slot<int32_t>(o, mofPlaces_[size_t(o->cls) * kFeatureCount + size_t(f)].offset);
  }
  const FeatureInfo& mofFeature(int f) const { return mofFeatures_[f]; }
  // Whether MOF class cls is target or a subclass of it.
  bool mofIsA(int cls, int target) const { return (mofAncestors_[cls] >> target) & 1u; }

  // The class number of an object in its metamodel.
  int classOf(const Object* o) const {
    return __builtin_expect(o->cls != kWideClassNumber, 1) || o->extent >= 0 ? o->cls : slot<int32_t>(o, 8);
  }
  // The metamodel of a live model extent, or nullptr.
  const Metamodel* modelMetamodel(int32_t extent) const {
    if (extent >= 0 || -int64_t(extent) > int64_t(models_.size())) return nullptr;
    return models_[size_t(-int64_t(extent) - 1)].metamodel;
  }
  // A new model extent of the metamodel made of these packages: the same
  // metamodel as a live extent of the same packages, else `made` (which
  // may be null only when such an extent lives).  Freezes its elements.
  int32_t addModelExtent(const std::vector<int32_t>& packages, std::unique_ptr<Metamodel> made);
  // Forgets a model extent whose objects are gone; its metamodel thaws
  // when no other extent instantiates it.
  void dropModelExtent(int32_t extent);
  // The live model extent instantiating these packages, or 0.
  int32_t modelExtentOf(const std::vector<int32_t>& packages) const;
  // Whether h is an element of a metamodel a model extent instantiates.
  bool frozen(int32_t h) const { return frozenCount_ != 0 && frozenElements_.count(h) != 0; }
  bool anyFrozen() const { return frozenCount_ != 0; }
  // Why h cannot be changed (it is frozen), naming it, or nullptr.
  const char* frozenRefusal(int32_t h) const;
  // The values of classifier-level attribute f in a live model extent
  // (exclusive lock to change them).
  std::vector<std::string>& classifierValues(int32_t extent, int f) {
    return models_[size_t(-int64_t(extent) - 1)].classifierValues[f];
  }
  // The container of a model object (the value of its container feature), or 0.
  int32_t modelContainer(const Object* o) const;

  // Marks object h as changed by the exclusive section under way: its
  // stamp becomes the epoch that section publishes at unlock.  The few
  // functions every write goes through call it (write, setRefRaw, the ends
  // of links, createObject, the delete, the lists of texts).
  void touch(int32_t h) { handles.stamp(h, lock.epoch().load(std::memory_order_relaxed) + 1); }

  // Both return 0 when there is no room, with tState.shortage saying why.
  int32_t createObject(int cls, int32_t extent);  // exclusive lock; a model extent's class numbers for < 0
  // The extent's record (its instance lists and indexes), made on first
  // use (exclusive lock); it stays where it is until the extent's last
  // object is deleted.  The last one asked for is kept at hand: writes
  // come many in a row to one extent.
  Extent& extentFor(int32_t extent);  // records.hpp
  // A new free collection (shared lock is enough: nobody sees it before its handle is returned).
  int32_t createCollection(int elementType, CollectionKind kind, std::vector<int32_t> items, bool model = false);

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
  // Why remove(roots) would change a frozen element, naming it, or nullptr.
  const char* removalRefusal(const std::vector<int32_t>& roots);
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
  Scalar readModel(const Object* o, int f) const;  // read() of a model object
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
  int32_t ref(const Object* o, int f) const { return slot<int32_t>(o, placeOf(o, f).offset); }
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
  // Handles whose attribute f may equal v in the extent (a superset: check
  // each).  The index must be ready (valueIndexReady).
  void candidates(int f, int32_t extent, const Scalar& v, std::vector<int32_t>& out) const;
  // The value index of attribute f in an extent is made by the first find
  // that needs it, and kept in step by every write from then on; until
  // then writes skip it.  Whether candidates() may be asked now (also true
  // for an extent that holds nothing); else the caller takes the exclusive
  // lock and builds it.
  bool valueIndexReady(int f, int32_t extent) const;
  void buildValueIndex(int f, int32_t extent);  // exclusive lock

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
  void reserveNames(int32_t extent, size_t more);
  // The same in the index of attribute f's values in an extent.
  void reserveValues(int32_t extent, int f, size_t more);

  // The instances of class cls in an extent (with the flag, of its
  // subclasses too), in the order of the instance lists (not sorted).
  std::vector<int32_t> instancesOf(int32_t extent, int cls, bool subclasses) const;

 private:
  friend class Deletion;  // lifetime.cpp
  friend class StoreView;
  const Links* links(const Object* o) const;  // nullptr until one is needed
  Links& linksFor(Object* o);
  void indexValue(int32_t h, const Object* o, int f, const Scalar& v);
  void indexValueKey(int32_t h, const Object* o, int f, uint32_t key);
  bool valueIndexBuilt(const Object* o, int f);  // (writers)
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
  void endAdd(int32_t a, Object* o, int f, int32_t b, int location);
  // Unlinks a model object from its container by any container feature but `keep`.
  void leaveContainer(int32_t part, int keep);
  void endRemove(int32_t a, Object* o, int f, int32_t b);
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
  std::unique_ptr<LinkRecords> linkRecords_;  // numbered from 1 by the objects' links slots

  // The model extents, -1 first, by -number - 1; a dropped one keeps its
  // place (its number is not issued again) with no metamodel.
  struct ModelExtent {
    const Metamodel* metamodel = nullptr;
    std::vector<int32_t> packages;
    // The values of classifier-level attributes: one list per feature (per
    // the class declaring it) in the extent.
    std::unordered_map<int, std::vector<std::string>> classifierValues;
  };
  std::vector<ModelExtent> models_;
  const ClassInfo* mofClasses_;     // mm's tables, reached without their vectors
  const FeatureInfo* mofFeatures_;
  // The MOF Model's types, ancestors and places in the store itself, so
  // that its hottest reads reach them at a fixed offset.
  VType mofTypes_[kFeatureCount];
  uint64_t mofAncestors_[kClassCount];
  Place mofPlaces_[size_t(kClassCount) * kFeatureCount];  // [class * kFeatureCount + feature]
  std::vector<std::unique_ptr<Metamodel>> metamodels_;  // of the model extents, with their users
  std::vector<int> metamodelUsers_;
  std::unordered_map<int32_t, int> frozenElements_;  // element -> the model extent (number) freezing it
  size_t frozenCount_ = 0;
  TextStore texts_;
};

// A value from where it is held.
inline Scalar readAt(const Object* o, VType type, Place at) {
  Scalar v{type};
  switch (type) {
    case VType::INT:
    case VType::BOOL:
      v.i = at.width ? int32_t((o->flagWord() >> at.bit) & ((1u << at.width) - 1)) : slot<int32_t>(o, at.offset);
      break;
    case VType::REAL: v.d = slot<double>(o, at.offset); break;
    case VType::STRING:
    case VType::CHAR:
      if (at.width && ((o->flagWord() >> at.bit) & 1)) v.s = &slot<char>(o, at.offset);
      else v.s = slot<char*>(o, at.offset);
      break;
  }
  return v;
}

inline bool Store::isDefault(const Scalar& v) {
  switch (v.type) {
    case VType::INT:
    case VType::BOOL: return v.i == 0;
    case VType::REAL: return v.d == 0;
    default: return v.s == nullptr;
  }
}

// Flags, defaults and "" are left out: a find for one of them answers a large
// share of the instances anyway, so it walks them instead.
inline bool Store::indexed(const Scalar& v) {
  if (isDefault(v) || v.type == VType::BOOL) return false;
  if (v.type == VType::REAL) return !std::isnan(v.d);
  if (v.type == VType::STRING || v.type == VType::CHAR) return v.s[0] != '\0';
  return true;
}

inline Scalar Store::readMof(const Object* o, int f) const {
  return readAt(o, mofTypes_[f], mofPlaces_[size_t(o->cls) * kFeatureCount + size_t(f)]);
}

// Inline for the MOF Model, whose every getter comes here; a model
// object's value is read out of line.
__attribute__((always_inline)) inline Scalar Store::read(const Object* o, int f) const {
  if (__builtin_expect(o->extent < 0, 0)) return readModel(o, f);
  return readAt(o, mofTypes_[f], mofPlaces_[size_t(o->cls) * kFeatureCount + size_t(f)]);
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

// The store's lock for a scope: shared (reads, queries, finds, new free
// collections) or exclusive (anything that changes an object).  The one
// way the layers above take the lock.
class ReadSection {
 public:
  ReadSection() { store().lock.lockShared(); }
  ~ReadSection() { store().lock.unlockShared(); }
  ReadSection(const ReadSection&) = delete;
  ReadSection& operator=(const ReadSection&) = delete;
};

class WriteSection {
 public:
  WriteSection() { store().lock.lock(); }
  ~WriteSection() { store().lock.unlock(); }
  WriteSection(const WriteSection&) = delete;
  WriteSection& operator=(const WriteSection&) = delete;
};

// Exclusive too, for a section that changes nothing any call answers (a
// find making the value index it needs): the write epoch stays where it
// is, so readers' caches stay current, and nothing is stamped.
class IndexSection {
 public:
  IndexSection() { store().lock.lock(); }
  ~IndexSection() { store().lock.unlock(false); }
  IndexSection(const IndexSection&) = delete;
  IndexSection& operator=(const IndexSection&) = delete;
};

}  // namespace repo

#endif
