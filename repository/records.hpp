// The store's own records behind an object: the multi-valued features in
// use (Links), and an extent's instance lists and indexes (Extent).
//
// Private to the store: only the store's own files (store.cpp,
// lifetime.cpp, store_view.cpp, models.cpp) include it; the layers above
// reach these through the Store's functions (store.hpp).
#ifndef REPOSITORY_RECORDS_HPP
#define REPOSITORY_RECORDS_HPP

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "handle_index.hpp"
#include "store.hpp"

namespace repo {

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

// The Links records of the store, numbered from 1 by the objects' links
// slots; a deque, so that a record never moves.
struct LinkRecords {
  std::deque<Links> all;
};

// An index of one attribute's values.  A change removes the old entry,
// except from a long group (a value many objects share): there it stays, as
// a stale entry that queries skip (every hit is checked against the live
// value anyway), until stale entries are half as many as live ones and the
// index is swept.
//
// Made lazily: until the first find that needs it (Store::buildValueIndex,
// under the exclusive lock) it is not `built` and writes leave it alone;
// from then on every write keeps it in step.
struct ValueIndex {
  HandleIndex entries;
  size_t stale = 0;
  bool built = false;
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
  Extent(int32_t number, const HandleTable* table, size_t classes, size_t features)
      : id(number), instances(classes, HandleList(table)), deferredValues(features),
        modelValues_(number < 0 ? features : 0) {}
  const int32_t id;
  std::vector<HandleList> instances;  // direct instances, by class
  // Plain attributes: (extent, value) -> handles.  A MOF extent's are in
  // the record itself, reached at a fixed offset by every write of a value.
  ValueIndex& valueIndex(int f) { return id >= 0 ? mofValues_[f] : modelValues_[size_t(f)]; }
  const ValueIndex& valueIndex(int f) const { return id >= 0 ? mofValues_[f] : modelValues_[size_t(f)]; }
  RecordHandleIndex names;            // (container, name) -> handle and its record
  // Entries waiting while the store defers them (Store::deferIndexEntries).
  std::vector<RecordHandleIndex::Entry> deferredNames;
  std::vector<std::vector<HandleIndex::Entry>> deferredValues;
  std::vector<int> deferredFeatures;  // those with values waiting
  bool deferred = false;              // entries waited here since deferring began

 private:
  ValueIndex mofValues_[kFeatureCount];
  std::vector<ValueIndex> modelValues_;
};

inline Extent& Store::extentFor(int32_t extent) {
  return atHand_ && atHand_->id == extent ? *atHand_ : extentMade(extent);
}

}  // namespace repo

#endif
