// The generic operations of the feature shapes, lifecycle and collections.
#include "features.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "store_view.hpp"

namespace repo {
namespace {

Store& S() { return store(); }

// Empty, or exactly one UTF-8 sequence (the JNI form of one Java char).
bool oneCharacter(const char* s) {
  // The unsigned type matters: as a signed char a lead byte of 0x80 or more would be negative and
  // the shifts below would not match.
  auto lead = static_cast<unsigned char>(s[0]);
  if (lead == 0) return true;
  // The lead byte tells the length: 0xC3 shifted by 5 is 0x6 and means 2 bytes, 0xE2 shifted by 4
  // is 0xE and means 3. A continuation byte such as 0x80 fits no case, gives 0 and is refused.
  int n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (n == 0) return false;
  // A string that ends too early fails here, since its closing zero is no continuation byte, so
  // nothing behind the end is read.
  for (int i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) >> 6) != 0x2) return false;
  return s[n] == '\0';
}

// How many feature collections setting feature f of h to `a` may make
// (repeats counted: an upper bound).
int collectionsFor(int32_t h, int f, const Arg& a) {
  const Store& s = S();
  const FeatureInfo& fi = s.mofFeature(f);
  if (fi.kind == FeatureKind::Ref) return fi.target >= 0 && a.i ? s.collectionsNeeded(h, f, a.i) : 0;
  if (!fi.multi() || a.i == 0) return 0;
  const Collection* c = s.collection(a.i);
  if (!c || c->items.empty()) return 0;
  int own = !s.featureCollection(s.object(h), f);
  int n = own;
  for (int32_t e : c->items) n += s.collectionsNeeded(h, f, e) - own;  // the other ends'
  return n;
}

// Why collection c cannot be read as a collection of `type`, or nullptr: as
// the collection functions read them, its element type must be `type` or a
// subtype of it.  Checked at every use of a collection argument, so that a
// handle released and issued again to a collection of another element type
// is refused rather than taken for what it named before.
const char* elementTypeRefusal(const Collection* c, int type) {
  const Metamodel& mm = S().mm;
  if (mm.isA(c->elementType, type)) return nullptr;
  static const std::vector<std::string> reasons = [&] {  // every pair worded once, at the first refusal
    std::vector<std::string> all;
    for (int held = 0; held < kClassCount; ++held)
      for (int wanted = 0; wanted < kClassCount; ++wanted)
        all.push_back(std::string("is a collection of ") + mm.classes[held].name + ", not of " + mm.classes[wanted].name);
    return all;
  }();
  return reasons[size_t(c->elementType) * kClassCount + size_t(type)].c_str();
}

// Why `a` cannot become the value of feature f of object h, or nullptr.
const char* valueRefusal(int32_t h, int f, const Arg& a) {
  const Store& s = S();
  const FeatureInfo& fi = s.mofFeature(f);
  switch (fi.kind) {
    case FeatureKind::Attr:
      if (fi.type == VType::INT && fi.maxCode >= 0 && (a.i < 0 || a.i > fi.maxCode)) return "is not a valid code";
      if (fi.type == VType::CHAR && a.s && !oneCharacter(a.s)) return "is not one character";
      return nullptr;
    case FeatureKind::Ref:
      if (fi.target == kTargetInt || a.i == 0) return nullptr;
      if (fi.target == kTargetCollection) return s.collection(a.i) ? nullptr : "names no collection";
      return s.linkRefusal(h, f, a.i);
    case FeatureKind::Multi:
    case FeatureKind::MultiLoc: {
      if (a.i == 0) return nullptr;
      const Collection* c = s.collection(a.i);
      if (!c) return "names no collection";
      if (const char* why = elementTypeRefusal(c, fi.target)) return why;
      for (int32_t e : c->items)
        if (const char* why = s.linkRefusal(h, f, e)) return why;
      return s.roomForCollections(collectionsFor(h, f, a));
    }
    default:
      return "cannot be set";
  }
}

void applyValue(int32_t h, Object* o, int f, const Arg& a) {
  Store& s = S();
  const FeatureInfo& fi = s.mofFeature(f);
  switch (fi.kind) {
    case FeatureKind::Attr: {
      Scalar v{fi.type};
      v.i = fi.type == VType::BOOL ? a.i != 0 : a.i;
      v.d = a.d;
      v.s = a.s;
      s.write(h, o, f, v);
      break;
    }
    case FeatureKind::Ref:
      if (fi.target == kTargetInt) s.setRefRaw(h, o, f, a.i, true);
      else if (a.i == 0) s.flush(h, f);
      else if (fi.opposite >= 0) s.link(h, f, a.i, -1);
      else s.setRefRaw(h, o, f, a.i, true);
      break;
    case FeatureKind::Multi:
    case FeatureKind::MultiLoc: {
      std::vector<int32_t> items;
      if (a.i) items = s.collection(a.i)->items.toVector();  // copied first: it may be this very feature
      std::unordered_set<int32_t> seen;
      s.flush(h, f);
      for (int32_t e : items)
        if (seen.insert(e).second) s.link(h, f, e, -1);
      break;
    }
    default:
      break;
  }
}

// The handles given by `text`: decimal numbers separated by spaces or commas.
bool parseHandles(const char* text, std::vector<int32_t>& out) {
  // NULL stands for an empty list. A minus sign is refused like any other character that is no
  // digit.
  if (!text) return true;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '\0') return true;
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p++ - '0');
      // The test after each digit keeps v at no more than 2147483647 before the next
      // multiplication, so the long long cannot overflow. The text 2147483648 is refused at its
      // last digit.
      if (v > INT32_MAX) return false;
    }
    // A number must end at a separator or at the end of the text: "3, 5" gives 3 and 5, while
    // "12x" is refused. Handles read before a refusal stay in out, so callers must not use it
    // then.
    if (*p != '\0' && *p != ' ' && *p != ',' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    out.push_back(int32_t(v));
  }
}

void dropRepeats(std::vector<int32_t>& items) {
  std::unordered_set<int32_t> seen;
  // The first occurrence stays and the order is kept: 4, 2, 4, 1 becomes 4, 2, 1. The set is
  // captured by reference, so copies of the predicate made by the algorithm share it.
  items.erase(std::remove_if(items.begin(), items.end(), [&](int32_t e) { return !seen.insert(e).second; }),
              items.end());
}

// The collection `c` when its elements are all of element type `type`.
const Collection* readable(const char* fn, const char* argument, int c, int type) {
  const Collection* col = S().collection(c);
  if (!col) {
    reject(fn, argument, c, "names no collection");
    return nullptr;
  }
  if (col->model || !S().mm.isA(col->elementType, type)) {
    reject(fn, argument, c, "holds elements of another type");
    return nullptr;
  }
  return col;
}

// Whether a change of feature f of h is refused because it would change a
// frozen element (of a metamodel a model extent instantiates): h itself,
// `other` (an element to be linked or unlinked), and with `current` the
// elements linked now, when the feature has an other end that changes too.
__attribute__((noinline)) bool frozenAtSlow(const char* fn, int32_t h, int f, int32_t other, bool current) {
  const Store& s = S();
  std::vector<int32_t> touched{h};
  if (s.mofFeature(f).opposite >= 0) {
    if (other) touched.push_back(other);
    if (current && s.object(h))
      for (int32_t e : s.linked(s.object(h), f)) touched.push_back(e);
  }
  for (int32_t e : touched)
    if (const char* why = s.frozenRefusal(e)) return reject(fn, e == h ? "h" : "element", e, why), true;
  return false;
}

inline bool frozenAt(const char* fn, int32_t h, int f, int32_t other = 0, bool current = false) {
  if (__builtin_expect(!S().anyFrozen(), 1)) return false;  // no model extent lives: one load
  return frozenAtSlow(fn, h, f, other, current);
}

int newSet(const char* fn, int type, std::vector<int32_t> items) {
  return newCollection(fn, type, CollectionKind::Set, std::move(items));
}

}  // namespace

// ---- plain attributes ----

template <VType T>
typename CTypes<T>::Result getAttr(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return {};
  Scalar v = S().read(o, f);
  if constexpr (T == VType::STRING || T == VType::CHAR) return copyText(v.s);
  else if constexpr (T == VType::REAL) return v.d;
  else return static_cast<typename CTypes<T>::Result>(v.i);
}

template <VType T>
void setAttr(const char* fn, int cls, int f, int h, typename CTypes<T>::Param value) {
  WriteSection call;
  setAttrHeld<T>(fn, cls, f, h, value);
}

// setAttr is given plain attributes only (the description's attribute
// rows): their one value check (a code's range, one character) and the
// write, without the dispatch on the feature's kind that valueRefusal and
// applyValue make for construct's arguments of every kind.  The checks in
// the order that costs least: the object, the frozen mark (one load while
// no model extent lives), the value.
template <VType T>
void setAttrHeld(const char* fn, int cls, int f, int h, typename CTypes<T>::Param value) {
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f)) return;
  Store& s = S();
  Scalar v{T};
  if constexpr (T == VType::INT) {
    const int maxCode = s.mofFeature(f).maxCode;
    if (maxCode >= 0 && (value < 0 || value > maxCode)) return reject(fn, "value", "is not a valid code");
    v.i = value;
  } else if constexpr (T == VType::BOOL) {
    v.i = value != 0;
  } else if constexpr (T == VType::REAL) {
    v.d = value;
  } else {
    if (T == VType::CHAR && value && !oneCharacter(value)) return reject(fn, "value", "is not one character");
    v.s = value;
  }
  s.write(h, o, f, v);
}

#define REPO_ATTR_TYPE_(T)                                                    \
  template CTypes<VType::T>::Result getAttr<VType::T>(const char*, int, int, int); \
  template void setAttr<VType::T>(const char*, int, int, int, CTypes<VType::T>::Param); \
  template void setAttrHeld<VType::T>(const char*, int, int, int, CTypes<VType::T>::Param);
REPO_ATTR_TYPE_(INT)
REPO_ATTR_TYPE_(BOOL)
REPO_ATTR_TYPE_(STRING)
REPO_ATTR_TYPE_(REAL)
REPO_ATTR_TYPE_(CHAR)

char* getDerived(const char* fn, int cls, int f, int h) {
  ReadSection call;
  if (!objectOf(fn, "h", h, cls)) return nullptr;
  if (f == F_ModelElement_qualifiedName) return copyText(qualifiedName(h).c_str());
  return nullptr;
}

// ---- single-valued references ----

int getRef(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  return o ? S().ref(o, f) : 0;
}

void setRef(const char* fn, int cls, int f, int h, int value) {
  WriteSection call;
  setRefHeld(fn, cls, f, h, value);
}

void setRefHeld(const char* fn, int cls, int f, int h, int value) {
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f, S().mofFeature(f).target >= 0 ? value : 0, true)) return;
  Arg a = argOf(value);
  if (const char* why = valueRefusal(h, f, a)) return reject(fn, "value", value, why);
  applyValue(h, o, f, a);
}

unsigned char isNullRef(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  return o ? !S().refIsSet(o, f) : false;
}

void flushRef(const char* fn, int cls, int f, int h) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f, 0, true)) return;
  if (S().mofFeature(f).target == kTargetInt) S().setRefRaw(h, o, f, 0, false);
  else S().flush(h, f);
}

// ---- multi-valued features of handles ----

int multiGet(const char* fn, int cls, int f, int h) {
  {
    ReadSection call;
    Object* o = objectOf(fn, "h", h, cls);
    if (!o) return 0;
    if (const Collection* c = S().featureCollection(o, f)) return c->handle;
  }
  // First reading of this feature: its collection is made once, under the writer's lock.
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return 0;
  if (!S().featureCollection(o, f))
    if (const char* why = S().roomForCollections(1)) return rejectNoRoom(fn, why), 0;
  return S().ensureFeatureCollection(h, o, f)->handle;
}

int multiGetLoc(const char* fn, int cls, int f, int h, int location) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return 0;
  const Collection* c = S().featureCollection(o, f);
  if (location < 0 || !c || size_t(location) >= c->items.size())
    return reject(fn, "location", location, "is out of range"), 0;
  return c->items[size_t(location)];
}

int multiSize(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return 0;
  const Collection* c = S().featureCollection(o, f);
  return c ? int(c->items.size()) : 0;
}

unsigned char multiContains(const char* fn, int cls, int f, int h, int e) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return false;
  return S().linkedTo(h, o, f, e);
}

unsigned char multiIsNull(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return false;
  const Collection* c = S().featureCollection(o, f);
  return !c || c->items.empty();
}

void multiSet(const char* fn, int cls, int f, int h, int collection) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f, 0, true)) return;
  if (const Collection* given = S().collection(collection))
    for (int32_t e : given->items)
      if (frozenAt(fn, h, f, e)) return;
  Arg a = argOf(collection);
  if (const char* why = valueRefusal(h, f, a)) return reject(fn, "collection", collection, why);
  applyValue(h, o, f, a);
}

void multiRemove(const char* fn, int cls, int f, int h, int e) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f, e)) return;
  if (!S().linkedTo(h, o, f, e)) return reject(fn, "e", e, "is not an element");
  S().unlink(h, f, e);
}

void multiRemoveLoc(const char* fn, int cls, int f, int h, int location) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return;
  const Collection* c = S().featureCollection(o, f);
  if (location < 0 || !c || size_t(location) >= c->items.size())
    return reject(fn, "location", location, "is out of range");
  if (frozenAt(fn, h, f, c->items[size_t(location)])) return;
  S().unlink(h, f, c->items[size_t(location)]);
}

void multiFlush(const char* fn, int cls, int f, int h) {
  WriteSection call;
  if (objectOf(fn, "h", h, cls) && !frozenAt(fn, h, f, 0, true)) S().flush(h, f);
}

void multiAdd(const char* fn, int cls, int f, int h, int e, int location) {
  WriteSection call;
  multiAddHeld(fn, cls, f, h, e, location);
}

void multiAddHeld(const char* fn, int cls, int f, int h, int e, int location) {
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f, e)) return;
  if (const char* why = S().linkRefusal(h, f, e)) return reject(fn, "e", e, why);
  if (S().linkedTo(h, o, f, e)) return reject(fn, "e", e, "is already an element");
  S().link(h, f, e, location);
}

// ---- multi-valued Strings ----

char* stringsGetLoc(const char* fn, int cls, int f, int h, int location) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return nullptr;
  const std::vector<std::string>* m = S().strings(o, f, false);
  if (location < 0 || !m || size_t(location) >= m->size())
    return reject(fn, "location", location, "is out of range"), nullptr;
  return copyText((*m)[size_t(location)].c_str());
}

int stringsSize(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return 0;
  const std::vector<std::string>* m = S().strings(o, f, false);
  return m ? int(m->size()) : 0;
}

unsigned char stringsContains(const char* fn, int cls, int f, int h, const char* member) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || !member) return false;
  const std::vector<std::string>* m = S().strings(o, f, false);
  return m && std::find(m->begin(), m->end(), member) != m->end();
}

void stringsAdd(const char* fn, int cls, int f, int h, const char* member, int location) {
  WriteSection call;
  stringsAddHeld(fn, cls, f, h, member, location);
}

void stringsAddHeld(const char* fn, int cls, int f, int h, const char* member, int location) {
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f)) return;
  if (!member) return reject(fn, "member", "is NULL");
  std::vector<std::string>* m = S().strings(o, f, true);
  if (std::find(m->begin(), m->end(), member) != m->end()) return reject(fn, "member", "is already a member");
  S().touch(h);
  if (location < 0 || size_t(location) >= m->size()) m->emplace_back(member);
  else m->emplace(m->begin() + location, member);
}

void stringsRemove(const char* fn, int cls, int f, int h, const char* member) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f)) return;
  std::vector<std::string>* m = S().strings(o, f, false);
  auto it = m && member ? std::find(m->begin(), m->end(), member) : std::vector<std::string>::iterator();
  if (!m || !member || it == m->end()) return reject(fn, "member", "is not a member");
  S().touch(h);
  m->erase(it);
}

void stringsRemoveLoc(const char* fn, int cls, int f, int h, int location) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f)) return;
  std::vector<std::string>* m = S().strings(o, f, false);
  if (location < 0 || !m || size_t(location) >= m->size())
    return reject(fn, "location", location, "is out of range");
  S().touch(h);
  m->erase(m->begin() + location);
}

unsigned char stringsIsNull(const char* fn, int cls, int f, int h) {
  ReadSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return false;
  const std::vector<std::string>* m = S().strings(o, f, false);
  return !m || m->empty();
}

void stringsFlush(const char* fn, int cls, int f, int h) {
  WriteSection call;
  Object* o = objectOf(fn, "h", h, cls);
  if (!o || frozenAt(fn, h, f)) return;
  if (std::vector<std::string>* m = S().strings(o, f, false)) {
    S().touch(h);
    m->clear();
  }
}

// ---- finds ----

namespace {

// The elements of `extent` of class `cls` (and its subclasses) whose
// feature f holds q, as a new set in handle order.
int findMatching(const char* fn, int cls, int f, int32_t extent, const Scalar& q, bool includeSubtypes) {
  const Store& s = S();
  // (The caller made sure the value index is ready when q is indexed.)
  auto classFits = [&](int k) { return includeSubtypes ? s.mm.isA(k, cls) : k == cls; };
  std::vector<int32_t> found;
  bool text = q.type == VType::STRING || q.type == VType::CHAR;
  if ((text && !q.s) || (q.type == VType::REAL && std::isnan(q.d))) return newSet(fn, cls, {});  // match nothing
  if (!Store::indexed(q)) {
    // Defaults, flags and "" are not indexed: walk the instances.
    for (int32_t h : s.instancesOf(extent, cls, includeSubtypes))
      if (Store::equal(s.read(s.object(h), f), q)) found.push_back(h);
  } else {
    std::vector<int32_t> maybe;
    s.candidates(f, extent, q, maybe);
    for (int32_t h : maybe) {
      const Object* o = s.object(h);
      if (o->extent == extent && classFits(o->cls) && Store::equal(s.read(o, f), q)) found.push_back(h);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return newSet(fn, cls, std::move(found));
}

const char* kindName(VType t) {
  switch (t) {
    case VType::INT: return "an int";
    case VType::BOOL: return "a boolean";
    case VType::REAL: return "a real";
    case VType::CHAR: return "a char";
    default: return "a String";
  }
}

}  // namespace

// The find<T>'s checks and answer under the lock the caller holds; 0 with
// `needsIndex` set when the attribute's value index in the extent is not
// made yet.
template <VType T>
int findHeld(const char* fn, int cls, int extent, const char* feature, typename CTypes<T>::Param value,
             unsigned char includeSubtypes, bool& needsIndex) {
  const Metamodel& mm = S().mm;
  if (extent < 0) return reject(fn, "extent", extent, "is negative"), 0;
  if (!feature) return reject(fn, "feature", "is NULL"), 0;
  int f = mm.featureNamed(cls, feature);
  if (f < 0 || mm.features[f].kind != FeatureKind::Attr) {
    reject(fn, "feature", "names no attribute of the class");
    return 0;
  }
  if (mm.features[f].type != T) {
    char why[96];
    std::snprintf(why, sizeof why, "is not %s attribute", kindName(T));
    return reject(fn, "feature", why), 0;
  }
  Arg a = argOf(value);
  Scalar q{T};
  q.i = a.i;
  q.d = a.d;
  q.s = a.s;
  if (Store::indexed(q) && !S().valueIndexReady(f, extent)) return needsIndex = true, 0;
  return findMatching(fn, cls, f, extent, q, includeSubtypes != 0);
}

// The value index of an attribute in an extent is made by the first find
// that needs it (writes skip it until then), under the exclusive lock;
// every find after it reads the index under the shared lock.
template <VType T>
int find(const char* fn, int cls, int extent, const char* feature, typename CTypes<T>::Param value,
         unsigned char includeSubtypes) {
  bool needsIndex = false;
  {
    ReadSection call;
    int h = findHeld<T>(fn, cls, extent, feature, value, includeSubtypes, needsIndex);
    if (!needsIndex) return h;
  }
  IndexSection call;
  S().buildValueIndex(S().mm.featureNamed(cls, feature), extent);
  return findHeld<T>(fn, cls, extent, feature, value, includeSubtypes, needsIndex);
}

#define REPO_FIND_TYPE_(T) \
  template int find<VType::T>(const char*, int, int, const char*, CTypes<VType::T>::Param, unsigned char);
REPO_FIND_TYPE_(INT)
REPO_FIND_TYPE_(BOOL)
REPO_FIND_TYPE_(STRING)
REPO_FIND_TYPE_(REAL)
REPO_FIND_TYPE_(CHAR)

namespace {

// findName's answer under the lock the caller holds, as findHeld.
int findNameHeld(const char* fn, int extent, const char* name, bool& needsIndex) {
  const Store& s = S();
  if (extent < 0) return reject(fn, "extent", extent, "is negative"), 0;
  if (!name) return 0;
  Scalar q{VType::STRING};
  q.s = name;
  if (Store::indexed(q) && !s.valueIndexReady(F_ModelElement_name, extent)) return needsIndex = true, 0;
  std::vector<int32_t> maybe;
  if (Store::indexed(q)) s.candidates(F_ModelElement_name, extent, q, maybe);
  else  // "" is not indexed: walk the model elements
    maybe = s.instancesOf(extent, K_ModelElement, true);
  int32_t first = 0;
  for (int32_t h : maybe) {
    const Object* o = s.object(h);
    if (o->extent == extent && Store::equal(s.read(o, F_ModelElement_name), q) && (first == 0 || h < first))
      first = h;
  }
  return first;
}

}  // namespace

int findName(const char* fn, int extent, const char* name) {
  bool needsIndex = false;
  {
    ReadSection call;
    int h = findNameHeld(fn, extent, name, needsIndex);
    if (!needsIndex) return h;
  }
  IndexSection call;  // the first find by name in the extent makes the index
  S().buildValueIndex(F_ModelElement_name, extent);
  return findNameHeld(fn, extent, name, needsIndex);
}

// ---- lifecycle ----

// An object of another class is an ordinary answer (0); only a handle that
// names no object is a rejection.
int castTo(const char* fn, int cls, int h) {
  ReadSection call;
  const Store& s = S();
  const Object* o = s.object(h);
  if (!o) return reject(fn, "h", h, s.collection(h) ? "is a collection, not an object" : "names no object"), 0;
  return o->extent >= 0 && s.mofIsA(o->cls, cls) ? h : 0;
}

int init(const char* fn, int cls, int extent) {
  WriteSection call;
  return initHeld(fn, cls, extent);
}

int initHeld(const char* fn, int cls, int extent) {
  // Both tests come before anything is created, so a refusal has nothing to take back.
  if (S().mm.classes[cls].abstract) return reject(fn, "class", "is abstract"), 0;
  if (extent < 0) return reject(fn, "extent", extent, "is negative"), 0;
  int32_t h = S().createObject(cls, extent);
  if (!h) rejectNoRoom(fn, tState.shortage);
  return h;
}

int duplicate(const char* fn, int cls, int h, int extent) {
  WriteSection call;
  Store& s = S();
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return 0;
  if (extent < 0) return reject(fn, "extent", extent, "is negative"), 0;
  int32_t copy = s.createObject(o->cls, extent);
  if (!copy) return rejectNoRoom(fn, tState.shortage), 0;
  Object* c = s.object(copy);
  int collections = 0;  // of the features held by value, without an other end
  for (int f : s.mm.classes[o->cls].features)
    if (s.mofFeature(f).multi() && s.mofFeature(f).opposite < 0 && !s.linked(o, f).empty()) ++collections;
  if (const char* why = s.roomForCollections(collections)) {
    s.remove({copy});
    return rejectNoRoom(fn, why), 0;
  }
  // Values are copied; links (features with an other end) are not.
  for (int f : s.mm.classes[o->cls].features) {
    const FeatureInfo& fi = s.mofFeature(f);
    if (fi.opposite >= 0) continue;
    switch (fi.kind) {
      case FeatureKind::Attr: s.write(copy, c, f, s.read(o, f)); break;
      case FeatureKind::Ref: s.setRefRaw(copy, c, f, s.ref(o, f), s.refIsSet(o, f)); break;
      case FeatureKind::Multi:
      case FeatureKind::MultiLoc:
        for (int32_t e : s.linked(o, f)) s.link(copy, f, e, -1);
        break;
      case FeatureKind::Strings:
        if (const std::vector<std::string>* m = s.strings(o, f, false)) *s.strings(c, f, true) = *m;
        break;
      default: break;
    }
  }
  return copy;
}

int findAll(const char* fn, int cls, int extent, unsigned char includeSubtypes) {
  ReadSection call;
  const Store& s = S();
  if (extent < 0) return reject(fn, "extent", extent, "is negative"), 0;
  std::vector<int32_t> found = s.instancesOf(extent, cls, includeSubtypes != 0);
  std::sort(found.begin(), found.end());
  return newSet(fn, cls, std::move(found));
}

void constructWith(const char* fn, int cls, int h, const Arg* args, size_t count) {
  WriteSection call;
  constructWithHeld(fn, cls, h, args, count);
}

void constructWithHeld(const char* fn, int cls, int h, const Arg* args, size_t count) {
  Store& s = S();
  Object* o = objectOf(fn, "h", h, cls);
  if (!o) return;
  if (const char* why = s.frozenRefusal(h)) return reject(fn, "h", h, why);
  const std::vector<int>& features = s.mm.classes[cls].construct;
  int collections = 0;
  for (size_t i = 0; i < count; ++i) {
    if (const char* why = valueRefusal(h, features[i], args[i])) return reject(fn, s.mm.features[features[i]].name, why);
    collections += collectionsFor(h, features[i], args[i]);
  }
  if (const char* why = s.roomForCollections(collections)) return rejectNoRoom(fn, why);
  for (size_t i = 0; i < count; ++i) applyValue(h, o, features[i], args[i]);
}

// ---- bulk creation ----

BulkCreation::BulkCreation(const char* fn, int extent) : fn_(fn), extent_(extent), rejectionsBefore_(tState.rejections) {
  // From here until the destructor, index entries are put off and records are held. The methods
  // below take no lock, so the caller must hold the writer lock for as long as this object lives.
  S().deferIndexEntries(true);
  S().handles.holdRecords(true);
}
BulkCreation::~BulkCreation() {
  S().handles.holdRecords(false);
  S().deferIndexEntries(false);
}

// The counter is the thread's own, so rejections in other threads do not disturb the difference.
// Being unsigned, it stays right even if the counter wraps around.
unsigned BulkCreation::refusals() const { return tState.rejections - rejectionsBefore_; }

void BulkCreation::undo() {
  // Deferral is lifted for the removal and switched on again afterwards, so the object can go on
  // creating and its destructor still finds the state it expects to end.
  S().deferIndexEntries(false);
  S().remove(made_);
  // The swap gives the list's memory back, which clear alone would not do, and a second undo finds
  // nothing left to remove.
  std::vector<int32_t>().swap(made_);
  S().deferIndexEntries(true);
}

const char* BulkCreation::roomFor(int64_t objects, size_t bytes, int64_t collections) const {
  const Store& s = S();
  // The sum is tested in 64 bits before it is cut down to int below: 2,000,000,000 objects and
  // 200,000,000 collections exceed 2,147,483,647 and are refused instead of wrapping to a negative
  // number.
  if (objects + collections > INT32_MAX) return "handle space is used up";
  // The size passed on is never below that of a collection, since the handles counted may stand
  // for collections as well as objects.
  if (const char* why = s.handles.roomFor(int(objects + collections), std::max(bytes, sizeof(Collection)),
                                          int(objects + collections)))
    return why;
  return nullptr;
}

// A negative count is taken as 0, because as size_t it would ask for an enormous reserve.
void BulkCreation::expectNamed(int64_t named) { S().reserveNames(extent_, size_t(std::max<int64_t>(named, 0))); }

void BulkCreation::expectValues(int f, int64_t count) {
  if (S().mofFeature(f).kind == FeatureKind::Attr) S().reserveValues(extent_, f, size_t(std::max<int64_t>(count, 0)));
}

size_t BulkCreation::objectBytes(int cls) { return S().mm.classes[cls].size; }

int BulkCreation::create(int cls) {
  if (S().mm.classes[cls].abstract) return reject(fn_, "class", "is abstract"), 0;
  int32_t h = S().createObject(cls, extent_);
  if (!h) return rejectNoRoom(fn_, tState.shortage), 0;
  // Each new handle is remembered in made_, which is what undo removes.
  made_.push_back(h);
  return h;
}

void BulkCreation::setValue(int h, int f, const Arg& value) {
  Object* o = objectOf(fn_, "h", h, S().mofFeature(f).owner);
  if (!o) return;
  const FeatureInfo& fi = S().mofFeature(f);
  if (const char* why = valueRefusal(h, f, value)) return reject(fn_, fi.name, why);
  if (fi.kind == FeatureKind::Attr) {
    Scalar v{fi.type};
    v.i = fi.type == VType::BOOL ? value.i != 0 : value.i;
    v.s = value.s;
    if (fi.type != VType::REAL && S().writeOverDefault(h, o, f, v)) return;
  }
  applyValue(h, o, f, value);
}

// The cheap checks of a link end: the rest the caller has made.
bool BulkCreation::refused(int h, int f, int target) const {
  const Store& s = S();
  const FeatureInfo& fi = s.mofFeature(f);
  if (fi.target == kTargetInt) return false;
  if (fi.target == kTargetCollection) {
    if (target == 0 || s.collection(target)) return false;
    return reject(fn_, fi.name, target, "names no collection"), true;
  }
  const Object* ob = s.object(target);
  if (!ob) return reject(fn_, fi.name, target, "names no object"), true;
  if (fi.opposite >= 0 && s.frozen(target))  // its other end would change
    return reject(fn_, fi.name, target, s.frozenRefusal(target)), true;
  if (!s.mm.isA(ob->cls, fi.target)) return reject(fn_, fi.name, target, "is not of the feature's type"), true;
  if (f == F_GeneralizableElement_supertypes && ob->cls != s.object(h)->cls)
    return reject(fn_, fi.name, target, "is a supertype of another kind"), true;
  return false;
}

void BulkCreation::setRef(int h, int f, int target) {
  Store& s = S();
  Object* o = objectOf(fn_, "h", h, s.mofFeature(f).owner);
  if (!o || refused(h, f, target)) return;
  const FeatureInfo& fi = s.mofFeature(f);
  if (fi.opposite >= 0) s.link(h, f, target, -1);
  else s.setRefRaw(h, o, f, target, true);
}

void BulkCreation::add(int h, int f, int target) {
  if (!objectOf(fn_, "h", h, S().mofFeature(f).owner) || refused(h, f, target)) return;
  S().link(h, f, target, -1);
}

void BulkCreation::reserve(int h, int f, size_t more) {
  if (more < 2) return;  // the first element's room is made for it alone anyway
  Store& s = S();
  Object* o = objectOf(fn_, "h", h, s.mofFeature(f).owner);
  if (!o || s.mofFeature(f).single()) return;
  Collection* c = s.ensureFeatureCollection(h, o, f);  // its room was asked for in roomFor
  c->items.reserve(c->items.size() + more);
}

void BulkCreation::addString(int h, int f, const char* member) {
  Object* o = objectOf(fn_, "h", h, S().mofFeature(f).owner);
  if (!o) return;
  if (!member) return reject(fn_, "member", "is NULL");
  std::vector<std::string>* m = S().strings(o, f, true);
  if (std::find(m->begin(), m->end(), member) != m->end()) return reject(fn_, "member", "is already a member");
  S().touch(h);
  m->emplace_back(member);
}

// ---- typed collections ----

int collectionInit(const char* fn, int type, CollectionKind kind, int first, const char* text, bool unique) {
  ReadSection call;
  const Store& s = S();
  std::vector<int32_t> items;
  if (first != 0) items.push_back(first);
  if (!parseHandles(text, items)) return reject(fn, "text", "is not a list of decimal handles"), 0;
  for (int32_t e : items)
    if (!s.isA(e, type)) {
      reject(fn, "element", e, s.object(e) ? "is of another type" : "names no object");
      return 0;
    }
  if (kind == CollectionKind::Set || (kind == CollectionKind::List && unique)) dropRepeats(items);
  return newCollection(fn, type, kind, std::move(items));
}

int collectionCopy(const char* fn, int type, int c) {
  ReadSection call;
  const Collection* col = readable(fn, "collection", c, type);
  return col ? newCollection(fn, col->elementType, col->kind, col->items.toVector()) : 0;
}

int collectionLookupAt(const char* fn, int type, int c, int index) {
  ReadSection call;
  const Collection* col = readable(fn, "collection", c, type);
  if (!col) return 0;
  if (index < 0) return reject(fn, "index", index, "is negative"), 0;
  return size_t(index) < col->items.size() ? col->items[size_t(index)] : 0;
}

int collectionUnion(const char* fn, int type, int a, int b) {
  ReadSection call;
  const Collection* ca = readable(fn, "set", a, type);
  const Collection* cb = ca ? readable(fn, "other", b, type) : nullptr;
  if (!cb) return 0;
  std::vector<int32_t> items = ca->items.toVector();
  items.insert(items.end(), cb->items.begin(), cb->items.end());
  dropRepeats(items);
  return newSet(fn, type, std::move(items));
}

int collectionIntersection(const char* fn, int type, int a, int b) {
  ReadSection call;
  const Collection* ca = readable(fn, "set", a, type);
  const Collection* cb = ca ? readable(fn, "other", b, type) : nullptr;
  if (!cb) return 0;
  std::unordered_set<int32_t> inB(cb->items.begin(), cb->items.end());
  std::vector<int32_t> items;
  for (int32_t e : ca->items)
    if (inB.count(e)) items.push_back(e);
  dropRepeats(items);
  return newSet(fn, type, std::move(items));
}

int collectionFirst(const char* fn, int type, int c) {
  ReadSection call;
  const Collection* col = readable(fn, "list", c, type);
  return col && !col->items.empty() ? col->items.front() : 0;
}

int collectionLast(const char* fn, int type, int c) {
  ReadSection call;
  const Collection* col = readable(fn, "list", c, type);
  return col && !col->items.empty() ? col->items.back() : 0;
}

}  // namespace repo
