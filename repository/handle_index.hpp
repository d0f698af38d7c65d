// A compact multimap from 32-bit keys to handles: open addressing with
// linear probing, 8 bytes a slot, kept between 57 and 85 % full (it grows by
// half; a reserve for many keys to come leaves it emptier until they come),
// so that a big index costs little more than its entries.  A key held by one
// handle keeps it in the slot; a key held by several points to a group of
// them.
//
// Keys are hashes, so a key may stand for several values: callers check
// every handle found against the value they look for.
//
// With kRecords, a slot of one handle also holds the reference of its record
// (HandleTable::record), so that a lookup reaches the object with one cache
// miss less; a slot is then 12 bytes.
#ifndef REPOSITORY_HANDLE_INDEX_HPP
#define REPOSITORY_HANDLE_INDEX_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace repo {

struct PlainSlot {
  uint32_t key;
  int32_t ref;  // 0 empty, > 0 the one handle, < 0 -(group index + 1)
  uint32_t record() const { return 0; }
  void setRecord(uint32_t) {}
};
struct RecordSlot {
  uint32_t key;
  int32_t ref;
  uint32_t rec;  // of the one handle's record; 0 for a group
  uint32_t record() const { return rec; }
  void setRecord(uint32_t r) { rec = r; }
};

template <bool kRecords>
class BasicHandleIndex {
 public:
  BasicHandleIndex() = default;
  BasicHandleIndex(const BasicHandleIndex&) = delete;
  BasicHandleIndex& operator=(const BasicHandleIndex&) = delete;
  ~BasicHandleIndex() { clear(); }

  void add(uint32_t key, int32_t h, uint32_t record = 0);
  struct Entry {
    uint32_t key;
    int32_t h;
    uint32_t record;
  };
  // Adds them all, as add() one by one would, after one reserve, each
  // entry's slot fetched a few entries ahead: in a table bigger than the
  // caches the misses then overlap instead of following one another.
  void addAll(const Entry* entries, size_t count);
  // Makes room for `more` keys beyond those held at once, so that adding
  // many does not grow the table step by step.
  void reserve(size_t more);
  // Removes one entry (key, h) if there is one.  False, and nothing done, when
  // the key is held by more than `maxGroup` handles (the caller may leave the
  // entry to be swept later instead of searching a long group).
  bool remove(uint32_t key, int32_t h, size_t maxGroup = SIZE_MAX);
  // Calls f(handle, record) for every handle entered under key (record 0:
  // not known here).
  template <class F>
  void forEach(uint32_t key, F f) const {
    if (size_ == 0) return;
    for (size_t i = home(key);; i = next(i)) {
      const Slot& s = slots_[i];
      if (s.ref == 0) return;
      if (s.key != key) continue;
      if (s.ref > 0) f(s.ref, s.record());
      else
        for (int32_t h : groups_[size_t(-s.ref - 1)]) f(h, 0u);
      return;
    }
  }
  size_t entries() const { return entries_; }
  size_t slots() const { return size_; }  // the table's size
  // Calls f(key, handle) for every entry.
  template <class F>
  void forAll(F f) const {
    for (size_t i = 0; i < size_; ++i) {
      const Slot& s = slots_[i];
      if (s.ref > 0) f(s.key, s.ref);
      else if (s.ref < 0)
        for (int32_t h : groups_[size_t(-s.ref - 1)]) f(s.key, h);
    }
  }
  void clear();

 private:
  using Slot = typename std::conditional<kRecords, RecordSlot, PlainSlot>::type;
  // Any table size: the home slot scales the scrambled key to it.
  size_t home(uint32_t key) const { return size_t((uint64_t(key * 0x9E3779B1u) * size_) >> 32); }
  size_t next(size_t i) const { return i + 1 == size_ ? 0 : i + 1; }
  // The smallest table that holds `used` slots at a load of at most 0.85,
  // and never fewer than kMinSlots: at every size, a table that took an
  // entry still has an empty slot, where probes end.
  static size_t slotsFor(size_t used) { return std::max<size_t>(kMinSlots, used * 20 / 17 + 1); }
  static constexpr size_t kMinSlots = 16;
  void grow();
  void resize(size_t slots);
  void place(const Slot& slot);
  void eraseSlot(size_t i);

  Slot* slots_ = nullptr;  // size_ slots (from allocateBlock)
  size_t size_ = 0;
  std::vector<std::vector<int32_t>> groups_;
  std::vector<int32_t> freeGroups_;
  size_t used_ = 0;     // slots in use
  size_t entries_ = 0;  // handles entered
};

using HandleIndex = BasicHandleIndex<false>;
using RecordHandleIndex = BasicHandleIndex<true>;

}  // namespace repo

#endif
