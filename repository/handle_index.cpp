// The compact multimap of handles.
#include "handle_index.hpp"

#include <algorithm>

#include "memory.hpp"

namespace repo {

template <bool kRecords>
void BasicHandleIndex<kRecords>::reserve(size_t more) {
  if (more == 0) return;
  size_t slots = slotsFor(used_ + more);
  if (slots > size_) resize(std::max(slots, size_ + size_ / 2));  // never more often than growing would
}

template <bool kRecords>
void BasicHandleIndex<kRecords>::grow() {
  resize(std::max(slotsFor(used_ + 1), size_ + size_ / 2));
}

// A key's home depends on size_, so size_ changes first and each used slot is placed afresh.
// Groups stay put, since slots refer to them by index.
template <bool kRecords>
void BasicHandleIndex<kRecords>::resize(size_t slots) {
  Slot* old = slots_;
  size_t oldSize = size_;
  size_ = slots;
  slots_ = static_cast<Slot*>(allocateBlock(size_ * sizeof(Slot)));  // zeroed: all empty
  for (size_t i = 0; i < oldSize; ++i)
    if (old[i].ref != 0) place(old[i]);
  if (old) releaseBlock(old, oldSize * sizeof(Slot));
}

template <bool kRecords>
void BasicHandleIndex<kRecords>::place(const Slot& slot) {
  size_t i = home(slot.key);
  while (slots_[i].ref != 0) i = next(i);
  slots_[i] = slot;
}

template <bool kRecords>
void BasicHandleIndex<kRecords>::add(uint32_t key, int32_t h, uint32_t record) {
  // Growing before the probe keeps at least one slot empty, which is what ends every probe loop.
  if ((used_ + 1) * 20 > size_ * 17) grow();  // load at most 0.85
  ++entries_;
  for (size_t i = home(key);; i = next(i)) {
    Slot& s = slots_[i];
    if (s.ref == 0) {
      s = Slot{};
      s.key = key;
      s.ref = h;
      s.setRecord(record);
      ++used_;
      return;
    }
    if (s.key != key) continue;
    if (s.ref < 0) {
      // Duplicates are not looked for: a pair added twice is held twice and takes two removes.
      groups_[size_t(-s.ref - 1)].push_back(h);
      return;
    }
    size_t g;
    if (!freeGroups_.empty()) {
      g = size_t(freeGroups_.back());
      freeGroups_.pop_back();
    } else {
      g = groups_.size();
      groups_.emplace_back();
    }
    groups_[g] = {s.ref, h};
    // Group 0 is stored as -1 and group 3 as -4, so that 0 can still mean empty.
    s.ref = -int32_t(g) - 1;
    s.setRecord(0);
    return;
  }
}

template <bool kRecords>
void BasicHandleIndex<kRecords>::addAll(const Entry* entries, size_t count) {
  if (count == 0) return;
  reserve(count);
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(&slots_[home(entries[i + kAhead].key)], 1);
    add(entries[i].key, entries[i].h, entries[i].record);
  }
}

// Backward-shift deletion: later slots of the probe run move up, so no
// tombstones are needed.
template <bool kRecords>
void BasicHandleIndex<kRecords>::eraseSlot(size_t i) {
  for (size_t j = i;;) {
    j = next(j);
    if (slots_[j].ref == 0) break;
    size_t k = home(slots_[j].key);
    // A slot stays if its home lies cyclically after the hole i, up to j. With 10 slots, i = 8 and
    // j = 1, home 9 stays but home 8 moves, or the emptied slot would cut off its probe.
    bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = Slot{};
  --used_;
}

template <bool kRecords>
bool BasicHandleIndex<kRecords>::remove(uint32_t key, int32_t h, size_t maxGroup) {
  if (size_ == 0) return true;
  for (size_t i = home(key);; i = next(i)) {
    Slot& s = slots_[i];
    if (s.ref == 0) return true;
    if (s.key != key) continue;
    if (s.ref > 0) {
      if (s.ref != h) return true;
      eraseSlot(i);
      --entries_;
      return true;
    }
    size_t g = size_t(-s.ref - 1);
    std::vector<int32_t>& group = groups_[g];
    if (group.size() > maxGroup) return false;
    auto it = std::find(group.begin(), group.end(), h);
    if (it == group.end()) return true;
    *it = group.back();
    group.pop_back();
    --entries_;
    // A group left with one handle goes back into the slot, whose record remains 0, and its index
    // is reused.
    if (group.size() == 1) {
      s.ref = group.front();
      std::vector<int32_t>().swap(group);
      freeGroups_.push_back(int32_t(g));
    }
    return true;
  }
}

template <bool kRecords>
void BasicHandleIndex<kRecords>::clear() {
  if (slots_) releaseBlock(slots_, size_ * sizeof(Slot));
  slots_ = nullptr;
  size_ = 0;
  std::vector<std::vector<int32_t>>().swap(groups_);
  std::vector<int32_t>().swap(freeGroups_);
  used_ = entries_ = 0;
}

// The member templates are defined in this source file, so both variants are instantiated here for
// other files to link against.
template class BasicHandleIndex<false>;
template class BasicHandleIndex<true>;

}  // namespace repo
