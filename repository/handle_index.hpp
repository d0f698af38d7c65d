// A compact multimap from 32-bit keys to handles: open addressing with
// linear probing, 8 bytes a slot.  A key held by one handle keeps it in the
// slot; a key held by several points to a group of them.
//
// Keys are hashes, so a key may stand for several values: callers check
// every handle found against the value they look for.
#ifndef REPOSITORY_HANDLE_INDEX_HPP
#define REPOSITORY_HANDLE_INDEX_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace repo {

class HandleIndex {
 public:
  HandleIndex() = default;
  HandleIndex(const HandleIndex&) = delete;
  HandleIndex& operator=(const HandleIndex&) = delete;
  ~HandleIndex() { clear(); }

  void add(uint32_t key, int32_t h);
  // Removes one entry (key, h) if there is one.  False, and nothing done, when
  // the key is held by more than `maxGroup` handles (the caller may leave the
  // entry to be swept later instead of searching a long group).
  bool remove(uint32_t key, int32_t h, size_t maxGroup = SIZE_MAX);
  // Calls f(handle) for every handle entered under key.
  template <class F>
  void forEach(uint32_t key, F f) const {
    if (size_ == 0) return;
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.ref == 0) return;
      if (s.key != key) continue;
      if (s.ref > 0) f(s.ref);
      else
        for (int32_t h : groups_[size_t(-s.ref - 1)]) f(h);
      return;
    }
  }
  size_t entries() const { return entries_; }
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
  struct Slot {
    uint32_t key;
    int32_t ref;  // 0 empty, > 0 the one handle, < 0 -(group index + 1)
  };
  size_t mask() const { return size_ - 1; }
  size_t home(uint32_t key) const { return (key * 0x9E3779B1u) & mask(); }
  void grow();
  void place(uint32_t key, int32_t ref);
  void eraseSlot(size_t i);

  Slot* slots_ = nullptr;  // size_ slots, a power of two (from allocateBlock)
  size_t size_ = 0;
  std::vector<std::vector<int32_t>> groups_;
  std::vector<int32_t> freeGroups_;
  size_t used_ = 0;     // slots in use
  size_t entries_ = 0;  // handles entered
};

}  // namespace repo

#endif
