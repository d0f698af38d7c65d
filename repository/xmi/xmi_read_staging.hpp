// The reader's staging: what one pass over the file keeps of it until the
// checks and the creation, in compact records (one per element, feature
// setting, reference, any, type node, multiplicity), texts and ids in blocks
// that never move.
#ifndef XMI_READ_STAGING_HPP
#define XMI_READ_STAGING_HPP

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xmi_model.hpp"
#include "xmi_bytes.hpp"
#include "xmi_create_access.hpp"
#include "xmi_values.hpp"
#include "memory.hpp"

namespace xmi {
namespace reading {
constexpr char kNamespaceSeparator = ' ';
constexpr int kMaxDepth = 256;

struct Pos {
  uint32_t line = 0, col = 0;
};

// A reference as written: an id (or uuid) to resolve after the parse.
struct RefTok {
  int32_t slot;         // into ids_ (or uuids_ when `uuid`)
  int32_t target = -1;  // the element, once resolved
  Pos pos;
  Cls named = C_None;   // the class a child element names
  bool uuid = false;
};

// One feature given for an element: a range of the records of its kind.
// Text, Label: `first` the text or -1 (NULL); Ref, Refs: refs [first,
// first+count); Mult: `first` the record; Any: `first` the any; Anys: anys
// [first, first+count); TypeCode: nodes [first, first+count) in pre-order.
// Booleans and enumerations live in the element's `scalars`.
struct Setting {
  int32_t first = -1, count = 0;
  Feat feat;
};

// Bit position of each boolean (one bit) and enumeration (two bits) in
// Elem::scalars.
struct ScalarBits {
  uint8_t shift[F_Count] = {};
  ScalarBits() {
    int next = 0;
    for (int f = 0; f < F_Count; ++f) {
      if (kFeats[f].kind == Kind::Bool) shift[f] = uint8_t(next++);
      if (kFeats[f].kind == Kind::Enum) shift[f] = uint8_t(next), next += 2;
    }
  }
};
inline const ScalarBits kScalarBits;

// Whether a feature is a boolean or an enumeration, by Feat (F_Count, no
// feature, is neither).
struct ScalarFeats {
  bool of[F_Count + 1] = {};
  constexpr ScalarFeats() {
    for (int f = 0; f < F_Count; ++f) of[f] = kFeats[f].kind == Kind::Bool || kFeats[f].kind == Kind::Enum;
  }
};
inline constexpr ScalarFeats kScalarFeats;

// The booleans and enumerations, by Feat bit (made at first use, after
// the feature table).
inline uint64_t scalarFeats() {
  static const uint64_t bits = [] {
    uint64_t b = 0;
    for (int f = kFirstModelFeat; f < F_Count; ++f)
      if (kFeats[f].kind == Kind::Bool || kFeats[f].kind == Kind::Enum) b |= featBit(Feat(f));
    return b;
  }();
  return bits;
}

// An element of the file.  Its settings and contents are gathered while it
// is open (in the buffers of its nesting level) and stored together when
// it ends: [firstSetting, +settingCount) of Reader::settings_ and
// [firstContent, +contentCount) of Reader::contents_, each content an
// element, or -(ref + 1) for one pulled in by reference until resolved.
struct Elem {
  Pos pos;
  uint64_t seen = 0;     // features given, by Feat bit
  uint32_t scalars = 0;  // booleans and enumerations given
  int32_t parent = -1;
  int32_t firstSetting = 0, settingCount = 0;
  int32_t firstContent = 0, contentCount = 0;
  int handle = 0;
  uint16_t level = 0;    // nesting level while open
  bool open = true;
  Cls cls = C_None;
};

// Ids seen in the file, each given a slot (0, 1, ...) on first sight: an
// open-addressing table over names kept in a TextStore.
class IdTable;

struct OpenBuffers {
  std::vector<Setting> settings;
  std::vector<int32_t> contents;
};

// A sequence that grows in blocks of 4,096 records, never copying what it
// holds (which keeps the peak low, and references stay valid), indexed by
// a shift and a mask: std::deque does as much with a division per index.
template <class T>
class Blocks {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }
  void push_back(const T& v) { slot() = v; }
  template <class... A>
  T& emplace_back(A&&... a) { return slot() = T{std::forward<A>(a)...}; }
  // Whole runs at a time, up to the end of each block.
  void append(const T* first, const T* last) {
    while (first != last) {
      roomForOne();
      size_t n = std::min(size_t(last - first), (size_t(1) << kShift) - (size_ & kMask));
      std::copy(first, first + n, &(*this)[size_]);
      size_ += n;
      first += n;
    }
  }
  template <class Q>
  struct Iter {  // for range-for
    Q* seq;
    size_t i;
    auto& operator*() const { return (*seq)[i]; }
    Iter& operator++() { return ++i, *this; }
    bool operator!=(const Iter& o) const { return i != o.i; }
  };
  Iter<Blocks> begin() { return {this, 0}; }
  Iter<Blocks> end() { return {this, size_}; }
  Iter<const Blocks> begin() const { return {this, 0}; }
  Iter<const Blocks> end() const { return {this, size_}; }

 private:
  static constexpr size_t kShift = 12, kMask = (size_t(1) << kShift) - 1;
  void roomForOne() {  // a new block when the last is full
    if ((size_ & kMask) == 0 && (size_ >> kShift) == blocks_.size()) blocks_.emplace_back(new T[size_t(1) << kShift]);
  }
  T& slot() {
    roomForOne();
    return (*this)[size_++];
  }
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

// A text gathered from the scanner's pieces until its element ends,
// appended inline as the pieces are short.
class TextBuffer {
 public:
  TextBuffer() : data_(new char[kStart]), capacity_(kStart) {}
  void clear() { size_ = 0; }
  void append(std::string_view s) {
    if (s.size() > capacity_ - size_) grow(s.size());
    copyBytes(data_.get() + size_, s.data(), s.size());
    size_ += s.size();
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  static constexpr size_t kStart = 256;
  void grow(size_t more) {
    size_t capacity = std::max(capacity_ * 2, size_ + more);
    std::unique_ptr<char[]> bigger(new char[capacity]);
    std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_;
};

// Bytes copied into blocks of 64 KiB that never move; a piece longer
// than a block gets one of its own.
class ByteBlocks {
 public:
  // The copy of s, followed by `extra` bytes of room.
  char* copy(std::string_view s, size_t extra = 0) {
    size_t need = s.size() + extra;
    if (blocks_.empty() || used_ + need > kBlock) {
      blocks_.emplace_back(new char[std::max(kBlock, need)]);
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    copyBytes(at, s.data(), s.size());
    used_ = need > kBlock ? kBlock : used_ + need;
    return at;
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;
};

// Texts kept NUL-terminated in blocks that never move.
class TextStore {
 public:
  int32_t add(std::string_view s) {
    char* at = bytes_.copy(s, 1);
    at[s.size()] = 0;
    index_.push_back(at);
    return int32_t(index_.size() - 1);
  }
  const char* c_str(int32_t i) const { return index_[size_t(i)]; }
  std::string_view view(int32_t i) const { return index_[size_t(i)]; }

 private:
  ByteBlocks bytes_;
  Blocks<const char*> index_;
};

class IdTable {
 public:
  // Most exporters, ours among them, number their ids: a prefix and a
  // number ("a17", "G.319").  The ids of the file's first prefix with a
  // number written plainly (no leading zero, at most nine digits) are
  // slotted by that number in an array, which ids defined in order walk
  // through in step; the array covers at most twice the ids seen (and
  // 4,096 more), so its size follows the file's.  Other ids, and numbers
  // past the array, go to a hash table.  Each slot of the table holds the
  // id's hash (high half) and its slot + 1 (low half): a probe compares the
  // hashes and reads a name only when they match.
  int32_t slot(std::string_view id) {
    uint32_t number;
    bool isNumbered = numbered(id, number);
    if (!isNumbered || (number >= byNumber_.size() && !widen(number))) {
      size_t before = names_.size();
      int32_t s = hashed(id);
      if (isNumbered && names_.size() != before) ++hashedNumbers_;
      return s;
    }
    if (int32_t entry = byNumber_[number]) return entry - 1;
    // Taken from the table while the array did not reach it yet.
    if (hashedNumbers_)
      if (int32_t s = find(id); s >= 0) return s;
    int32_t s = add(id);
    byNumber_[number] = s + 1;
    return s;
  }
  std::string_view name(int32_t slot) const { return names_[size_t(slot)]; }

 private:
  int32_t add(std::string_view id) {
    names_.push_back({bytes_.copy(id), id.size()});
    return int32_t(names_.size() - 1);
  }
  // Whether the id is the first prefix's followed by a plain number (the
  // first id that ends in one sets the prefix).
  bool numbered(std::string_view id, uint32_t& number) {
    size_t digits = 0;
    while (digits < id.size() && unsigned(id[id.size() - 1 - digits] - '0') <= 9) ++digits;
    if (digits == 0 || digits > 9 || (digits > 1 && id[id.size() - digits] == '0')) return false;
    std::string_view prefix = id.substr(0, id.size() - digits);
    if (!prefixSet_) {
      if (prefix.size() > kMaxPrefix) return false;
      prefix_.assign(prefix);
      prefixSet_ = true;
    }
    if (prefix != prefix_) return false;
    number = 0;
    for (char c : id.substr(id.size() - digits)) number = number * 10 + unsigned(c - '0');
    return true;
  }
  // Makes the array reach `number` when that keeps it within its bound.
  bool widen(uint32_t number) {
    size_t bound = 2 * names_.size() + 4096;
    if (number >= bound) return false;
    byNumber_.resize(std::min(bound, std::max<size_t>(number + 1, 2 * byNumber_.size())));
    return true;
  }
  // The id's slot in the hash table, made if it has none.
  int32_t hashed(std::string_view id) {
    if (size_t(hashedCount_ + 1) * 2 > tableSize_) grow();
    uint32_t hash = hashOf(id);
    uint64_t& entry = table_[probe(id, hash)];
    if (entry) return int32_t(uint32_t(entry) - 1);
    int32_t s = add(id);
    entry = uint64_t(hash) << 32 | uint32_t(s + 1);  // never 0
    ++hashedCount_;
    return s;
  }
  // The id's slot in the hash table, or -1.
  int32_t find(std::string_view id) const {
    if (tableSize_ == 0) return -1;
    uint64_t entry = table_[probe(id, hashOf(id))];
    return entry ? int32_t(uint32_t(entry) - 1) : -1;
  }
  // Where the id is in the table, or the empty slot where it would go.
  size_t probe(std::string_view id, uint32_t hash) const {
    size_t mask = tableSize_ - 1;
    for (size_t i = home(hash);; i = (i + 1) & mask) {
      uint64_t entry = table_[i];
      if (entry == 0 || (uint32_t(entry >> 32) == hash && names_[uint32_t(entry) - 1] == id)) return i;
    }
  }
  static uint32_t mix(uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93u;
    x ^= x >> 32;
    return uint32_t(x);
  }
  // An id of up to nine bytes that ends in a digit: the bits above the low
  // three come from the rest of the id and whether the digit is 8 or 9, so
  // that the ids that differ in their last digit only share two runs.  Any
  // other id takes the plain hash of its bytes.
  static uint32_t hashOf(std::string_view id) {
    size_t n = id.size();
    unsigned digit = n ? unsigned(id[n - 1] - '0') : 10;
    if (digit > 9 || n > 9) return uint32_t(std::hash<std::string_view>{}(id) >> 32);
    const char* at = id.data();
    uint64_t rest = 0;  // the first n - 1 bytes, read as two overlapping words or byte by byte
    if (n - 1 >= 4) {
      uint32_t first, last;
      std::memcpy(&first, at, 4);
      std::memcpy(&last, at + n - 5, 4);
      rest = first | uint64_t(last) << 32;
    } else {
      for (size_t i = 0; i + 1 < n; ++i) rest |= uint64_t(uint8_t(at[i])) << (8 * i);
    }
    uint32_t run = mix(rest ^ uint64_t(n) << 56 ^ uint64_t(digit >> 3) * 0x9E3779B97F4A7C15u);
    return (run & ~7u) | (digit & 7);
  }
  size_t home(uint32_t hash) const {
    return ((uint64_t(hash >> 3) * 0x9E3779B97F4A7C15u) >> shift_ << 3 | (hash & 7)) & (tableSize_ - 1);
  }
  void grow() {
    size_t size = std::max<size_t>(1024, tableSize_ * 2);
    Slots bigger(static_cast<uint64_t*>(repo::tryAllocateBlock(size * sizeof(uint64_t))), SlotsRelease{size});
    if (!bigger) throw std::bad_alloc();
    std::swap(table_, bigger);
    std::swap(tableSize_, size);
    shift_ = 64 + 3;  // the home of a run of eight: table size / 8 of them
    for (size_t n = tableSize_; n > 1; n >>= 1) --shift_;
    size_t mask = tableSize_ - 1;
    for (size_t k = 0; k < size; ++k) {
      uint64_t entry = bigger[k];
      if (!entry) continue;
      size_t i = home(uint32_t(entry >> 32));
      while (table_[i]) i = (i + 1) & mask;
      table_[i] = entry;
    }
  }
  static constexpr size_t kMaxPrefix = 32;
  ByteBlocks bytes_;  // the ids' own bytes
  Blocks<std::string_view> names_;  // by slot
  std::string prefix_;
  bool prefixSet_ = false;
  std::vector<int32_t> byNumber_;  // slot + 1 by number, 0 for none
  size_t hashedNumbers_ = 0;       // numbered ids in the hash table (past the array when they came)
  size_t hashedCount_ = 0;         // ids in the hash table
  // The table on a zeroed block of its own (repo::allocateBlock: aligned
  // huge pages where the system grants them), so that probes into a table
  // of millions of ids miss the TLB less and a run of eight is one line.
  struct SlotsRelease {
    size_t size;
    void operator()(uint64_t* p) const { repo::releaseBlock(p, size * sizeof(uint64_t)); }
  };
  using Slots = std::unique_ptr<uint64_t[], SlotsRelease>;
  Slots table_{nullptr, SlotsRelease{0}};
  size_t tableSize_ = 0;
  int shift_ = 64;
};

// The answers of a lookup by name remembered: the Model's classes and
// features are found by scanning their names, and the names of a file
// repeat.  A direct-mapped table of names of up to kName bytes, each under
// a key (the class a feature is asked of); a newer name takes the place of
// an older one of the same slot.
template <class V, size_t kName = 21>
class NameMemo {
 public:
  template <class Lookup>
  V get(int key, std::string_view name, Lookup lookup) {
    if (name.empty() || name.size() > sizeof(Entry::name)) return lookup();
    uint32_t h = uint32_t(name.size()) * 0x9E3779B1u ^ uint8_t(name[0]) * 0x85EBCA6Bu ^
                 uint8_t(name[name.size() / 2]) * 0xC2B2AE35u ^ uint8_t(name.back()) * 0x27D4EB2Fu ^
                 uint32_t(key) * 0x165667B1u;
    Entry& e = table_[h >> (32 - kBits)];
    if (e.key == key && e.size == name.size() && sameBytes(e.name, name.data(), name.size())) return e.value;
    V v = lookup();
    e.key = key;
    e.size = uint8_t(name.size());
    std::memcpy(e.name, name.data(), name.size());
    e.value = v;
    return v;
  }

 private:
  static constexpr int kBits = 9;
  struct Entry {
    int16_t key = -1;
    uint8_t size = 0;
    char name[kName];
    V value;
  };
  Entry table_[size_t(1) << kBits];
};

struct AnyRec {
  Pos pos;
  int32_t type = -1;  // text
  AnyPart carried = P_Str;
  bool carriedNull = false;
  int32_t text = -1;  // the element's text, until checked
  bool untyped = false;  // bare text or an XML attribute: the file gave no type
  int boolVal = 0, intVal = 0, textVal = 0, enumVal = 0, sequenceVal = 0, structVal = 0;
  bool hasEnum = false;
  double floatVal = 0;
  int32_t charVal = -1, strVal = -1;  // texts
  int32_t objRef = -1;                // ref
};

struct NodeRec {
  NodeCls cls = N_None;
  Pos pos;
  int tkId = 0, length = 0, isWide = 0, minValue = 0, maxValue = 0;
  int32_t name = -1, id = -1;  // texts
  int32_t type = -1;           // node (alias, sequence)
  std::vector<std::pair<int32_t, int32_t>> members;  // struct: (name, node); enum: (label, -1)
  uint32_t extended = 0;       // extension attributes applied
};

struct Mult {
  int lower = 0, upper = 0, ordered = 0, unique = 0;
};

// An entry of our extension, applied when its element ends.
struct ExtEntry {
  enum Kind { Link, Node, Any } kind;
  Pos pos;
  std::vector<std::pair<std::string, std::string>> attrs;
};

enum FrameKind : uint8_t {
  Fr_Document, Fr_XMI, Fr_Content, Fr_Elem, Fr_Feature, Fr_Leaf, Fr_Field, Fr_Any,
  Fr_TypeCode, Fr_TcNode, Fr_TcField, Fr_Ext, Fr_ExtEntry,
};

struct Frame {
  // Built where it is pushed (emplace_back), not copied from a temporary.
  Frame(FrameKind k, int32_t e = -1) : kind(k), elem(e), keepsText(k == Fr_Field || k == Fr_Any) {}
  FrameKind kind;
  int32_t elem = -1;   // Fr_Elem, Fr_Feature, Fr_Ext: the element
  int32_t setting = -1;  // Fr_Feature: index into the element's settings
  int32_t node = -1;    // Fr_TypeCode: owner node (-1: the feature); Fr_TcNode, Fr_TcField: the node
  int32_t member = -1;  // Fr_TypeCode in a field: member index
  int32_t count = 0;   // children seen
  int32_t value = -1;  // Fr_Feature: xmi.value text
  bool keepsText;      // its text is a value; elsewhere only elements belong
};

struct Failure {
  int code;
  std::string message;
  Pos pos;
  bool hasPos;
};

enum class NS { None, Model, Other };

struct Name {
  NS ns;
  std::string_view local;
};

// The namespace names under which tools write the Model, MOF 1.3 and 1.4.
inline bool isModelNamespace(std::string_view uri) {
  return uri == "omg.org/mof.Model/1.3" || uri == "org.omg.mof/Model/1.3" ||
         uri == "http://www.omg.org/mof.Model/1.3" || uri == "omg.org.mof.Model" ||
         uri == "org.omg.xmi.namespace.Model";
}

// Whitespace only.  Indentation is line ends and then spaces: those are
// tested eight at a time, the last eight overlapping the words before.
inline bool isBlank(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size(), i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  auto spaces = [&](size_t at) {
    uint64_t word;
    std::memcpy(&word, p + at, 8);
    return word == 0x2020202020202020u;
  };
  while (i < n && p[i] != ' ') {
    if (!space(p[i])) return false;
    ++i;
  }
  if (n - i >= 8) {
    while (n - i >= 8 && spaces(i)) i += 8;
    if (i < n && n - i < 8 && spaces(n - 8)) return true;
  }
  for (; i < n; ++i)
    if (!space(p[i])) return false;
  return true;
}

inline bool isDifference(std::string_view local) {
  return local == "XMI.difference" || local == "XMI.add" || local == "XMI.delete" ||
         local == "XMI.replace";
}

// An attribute of the element at hand: views into the parser's buffer (an
// attribute of a namespace named "URI local", as no Model attribute is),
// valid until the handler returns.
struct Attr {
  std::string_view name, value;
};

struct Attrs {
  const Attr* first = nullptr;
  const Attr* last = nullptr;
  const Attr* begin() const { return first; }
  const Attr* end() const { return last; }
};

// The value of attribute `name`, or nullptr.
inline const std::string_view* attr(const Attrs& atts, std::string_view name) {
  for (const Attr& a : atts)
    if (a.name == name) return &a.value;
  return nullptr;
}

// Whether the element refers to another (xmi.idref, xmi.uuidref or href):
// one pass, most names set apart by their first byte.
inline bool isReference(const Attrs& atts) {
  for (const Attr& a : atts) {
    std::string_view n = a.name;
    if (n.size() < 4 || (n[0] != 'x' && n[0] != 'h')) continue;
    if (n == "xmi.idref" || n == "xmi.uuidref" || n == "href") return true;
  }
  return false;
}

}  // namespace reading
}  // namespace xmi

#endif
