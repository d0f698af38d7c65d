// The interchange's two lookup tables, open addressing in one array each:
// ids (a number per id, the text kept only where the object holds it: the
// reader's ids of the file, the writer's check that kept ids are unique)
// and the reader's links entered.  A model of a million objects would
// otherwise make a million hash nodes, and a string per id, each to be
// allocated, found through a pointer and freed again.
#ifndef XMI_MODEL_TABLES_HPP
#define XMI_MODEL_TABLES_HPP

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace xmi::models {

// Ids to numbers (an object's place).  The table holds the numbers and the
// ids' hashes; `idOf(number)` gives the id back, from where it is kept, so
// that no id is copied into the table.
class IdTable {
 public:
  static constexpr int32_t kNone = -1;

  template <class IdOf>
  int32_t find(std::string_view id, IdOf idOf) const {
    if (slots_.empty()) return kNone;
    uint32_t h = hash(id);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      const Slot& s = slots_[at];
      if (s.number == kNone) return kNone;
      if (s.hash == h && idOf(s.number) == id) return s.number;
    }
  }
  // False when the id is there already (its number unchanged).
  template <class IdOf>
  bool insert(std::string_view id, int32_t number, IdOf idOf) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    uint32_t h = hash(id);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      Slot& s = slots_[at];
      if (s.number == kNone) {
        s = {h, number};
        ++size_;
        return true;
      }
      if (s.hash == h && idOf(s.number) == id) return false;
    }
  }

 private:
  struct Slot {
    uint32_t hash;
    int32_t number = kNone;
  };
  static uint32_t hash(std::string_view id) {
    size_t h = std::hash<std::string_view>()(id);
    return uint32_t(h ^ (uint64_t(h) >> 32));
  }
  // Doubles the array; the hashes kept place the entries again without
  // their ids.
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
      if (s.number != kNone)
        for (size_t at = s.hash & mask_;; at = (at + 1) & mask_)
          if (slots_[at].number == kNone) {
            slots_[at] = s;
            break;
          }
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0, size_ = 0;
};

// The links entered, so that a link given again is met in constant time:
// (2 * association, the objects at its ends 0 and 1), or for an attribute
// (2 * feature + 1, object, value).
struct LinkKey {
  uint32_t what, first, second;
  bool operator==(const LinkKey& k) const { return what == k.what && first == k.first && second == k.second; }
};

class LinkSet {
 public:
  // False when the link was there already.
  bool insert(const LinkKey& k) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    for (size_t at = hash(k) & mask_;; at = (at + 1) & mask_) {
      LinkKey& e = slots_[at];
      if (e.what == kEmpty) {
        e = k;
        ++size_;
        return true;
      }
      if (e == k) return false;
    }
  }
  bool contains(const LinkKey& k) const {
    if (slots_.empty()) return false;
    for (size_t at = hash(k) & mask_;; at = (at + 1) & mask_) {
      const LinkKey& e = slots_[at];
      if (e.what == kEmpty) return false;
      if (e == k) return true;
    }
  }
  void clear() { *this = LinkSet(); }

 private:
  // No key has it: `what` is twice a feature's or an association's number.
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static size_t hash(const LinkKey& k) {
    uint64_t h = (uint64_t(k.first) << 32 | k.second) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(k.what) * 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 31));
  }
  void grow() {
    std::vector<LinkKey> old(slots_.empty() ? 64 : slots_.size() * 2, LinkKey{kEmpty, 0, 0});
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    size_ = 0;
    for (const LinkKey& e : old)
      if (e.what != kEmpty) insert(e);
  }
  std::vector<LinkKey> slots_;  // 12 bytes an entry
  size_t mask_ = 0, size_ = 0;
};

}  // namespace xmi::models

#endif
