// The ends of records: releasing free collections, deleting objects with
// what they contain and the values only they hold, listing extents.
#include <malloc.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "store.hpp"

namespace repo {
namespace {

// Releases waiting for an exclusive section: at most this many, or this
// many bytes of elements, before the releasing thread takes the lock for them.
constexpr size_t kRetiredRecords = 1024;
constexpr size_t kRetiredBytes = size_t(16) << 20;

// The handles going in one delete: a hash set while they are few, a bitmap
// over every handle drawn so far once they are many.
class HandleSet {
 public:
  explicit HandleSet(int64_t drawn) : limit_(drawn) {}
  bool insert(int32_t h) {
    if (bits_.empty()) {
      if (!few_.insert(h).second) return false;
      if (few_.size() > kFew) {
        bits_.assign(size_t(limit_ / 64 + 1), 0);
        for (int32_t e : few_) set(e);
        std::unordered_set<int32_t>().swap(few_);
      }
      return true;
    }
    if (contains(h)) return false;
    set(h);
    return true;
  }
  bool contains(int32_t h) const {
    if (h <= 0 || h > limit_) return false;
    if (bits_.empty()) return few_.count(h) != 0;
    return (bits_[size_t(h) / 64] >> (h % 64)) & 1u;
  }

 private:
  static constexpr size_t kFew = 1024;
  void set(int32_t h) { bits_[size_t(h) / 64] |= uint64_t(1) << (h % 64); }
  int64_t limit_;
  std::unordered_set<int32_t> few_;
  std::vector<uint64_t> bits_;
};

}  // namespace

// ---- free collections ----

const char* Store::releaseRefusal(int32_t h) const {
  void* p = handles.get(h);
  if (!p) return "names nothing";
  if (*static_cast<uint8_t*>(p) != kCollectionTag) return "is an object, not a collection";
  if (static_cast<Collection*>(p)->owner) return "is the live collection of a feature";
  return nullptr;
}

bool Store::release(int32_t h, bool& reclaimDue) {
  uint32_t ref = handles.refOf(h);
  if (!ref || !handles.retract(h, ref)) return false;  // another thread released it first
  // Readers that found it before still read it: it is destroyed only in an
  // exclusive section, when none of them is left.  The thread keeps a few
  // releases before it hands them over, so that most take no shared lock.
  const auto* c = static_cast<const Collection*>(handles.record(ref));
  const size_t bytes = sizeof(Collection) + c->items.capacity() * sizeof(int32_t);
  ThreadCache* mine = threadCache();
  if (!mine) {
    std::lock_guard<std::mutex> hold(retiring_);
    retired_.push_back({h, ref});
    retiredBytes_ += bytes;
    retiredWaiting_.store(retired_.size(), std::memory_order_relaxed);
    reclaimDue = retired_.size() >= kRetiredRecords || retiredBytes_ >= kRetiredBytes;
    return true;
  }
  mine->releasedHandle[mine->released] = h;
  mine->releasedRef[mine->released] = ref;
  ++mine->released;
  mine->releasedBytes += bytes;
  if (mine->released == ThreadCache::kReleases || mine->releasedBytes >= kRetiredBytes / 16) reclaimDue = handOver(mine);
  else reclaimDue = retiredWaiting_.load(std::memory_order_relaxed) >= kRetiredRecords;  // handed over by exiting threads
  return true;
}

bool Store::handOver(ThreadCache* c) {
  std::lock_guard<std::mutex> hold(retiring_);
  for (uint32_t i = 0; i < c->released; ++i) retired_.push_back({c->releasedHandle[i], c->releasedRef[i]});
  retiredBytes_ += c->releasedBytes;
  c->released = 0;
  c->releasedBytes = 0;
  retiredWaiting_.store(retired_.size(), std::memory_order_relaxed);
  return retired_.size() >= kRetiredRecords || retiredBytes_ >= kRetiredBytes;
}

void Store::reclaim() {
  std::vector<Retired> batch;
  {
    if (tState.cache) handOver(tState.cache);
    std::lock_guard<std::mutex> hold(retiring_);
    batch.swap(retired_);
    retiredBytes_ = 0;
    retiredWaiting_.store(0, std::memory_order_relaxed);
  }
  if (batch.empty()) return;
  std::vector<int32_t> free;
  free.reserve(batch.size());
  for (const Retired& r : batch) {
    static_cast<Collection*>(handles.record(r.ref))->~Collection();
    handles.freeRecord(r.ref, sizeof(Collection));
    free.push_back(r.handle);
  }
  handles.recycle(free);
}

// ---- objects ----

void Store::freeObject(Object* o, uint32_t ref, std::vector<int32_t>& freeHandles) {
  const ClassInfo& c = mm.classes[o->cls];
  for (int f : c.features) {
    const FeatureInfo& fi = mm.features[f];
    bool text = fi.kind == FeatureKind::Attr && (fi.type == VType::STRING || fi.type == VType::CHAR);
    if (text && !((o->flagWord() >> c.bit[f]) & 1)) texts_.release(slot<char*>(o, c.offset[f]));
  }
  if (c.hasLinks)
    if (uint32_t n = slot<uint32_t>(o, c.linksOffset)) {
      for (LinkEntry& e : linkRecords_[n - 1]) {
        delete e.strings;
        if (Collection* fc = e.collection) {  // the feature's collection goes with it
          uint32_t room = handles.refOf(fc->handle);
          handles.retract(fc->handle, room);
          freeHandles.push_back(fc->handle);
          fc->~Collection();
          handles.freeRecord(room, sizeof(Collection));
        }
      }
      Links().swap(linkRecords_[n - 1]);
      freeLinks_.push_back(n);
    }
  handles.freeRecord(ref, c.size);
}

size_t Store::remove(const std::vector<int32_t>& roots) {
  reclaim();
  // What goes: the roots, their contents (recursively), and the value
  // records whose every holder goes.
  HandleSet dead(handles.drawn());
  std::vector<int32_t> order;
  std::unordered_map<int32_t, uint32_t> heldByDead;
  auto add = [&](int32_t h) {
    if (object(h) && dead.insert(h)) order.push_back(h);
  };
  for (int32_t r : roots) add(r);
  for (size_t i = 0; i < order.size(); ++i) {
    const Object* o = object(order[i]);
    if (mm.isA(o->cls, K_Namespace)) {
      if (const Collection* contents = featureCollection(o, F_Namespace_contents))
        for (int32_t e : contents->items) add(e);
    }
    for (int f : mm.classes[o->cls].features)
      if (mm.features[f].heldByValue())
        for (int32_t t : linked(o, f))
          if (const uint32_t* n = holders(t)) {
            if (*n == 1 && !dead.contains(t)) add(t);  // its one holder goes
            else if (++heldByDead[t] == *n) add(t);
          }
  }
  if (order.empty()) return 0;

  // Holders that stay and hold a dead object by value (objRefVal,
  // elementInError, or a value record deleted while held) are found by a
  // walk of the classes that have such a feature.  Value records that went
  // with their holders are held by none that stays: only roots can be.
  uint64_t deadTargets = 0;  // classes of dead objects that survivors may hold
  for (int32_t h : order) {
    const Object* o = object(h);
    if (!holders(h)) deadTargets |= uint64_t(1) << o->cls;
  }
  for (int32_t r : roots)
    if (const uint32_t* n = holders(r)) {
      auto counted = heldByDead.find(r);
      if (*n > (counted == heldByDead.end() ? 0 : counted->second)) deadTargets |= uint64_t(1) << object(r)->cls;
    }
  std::unordered_map<int32_t, uint32_t>().swap(heldByDead);
  for (int f = 0; f < kFeatureCount && deadTargets; ++f) {
    const FeatureInfo& fi = mm.features[f];
    if (!fi.heldByValue()) continue;
    bool reaches = false;
    for (int k = 0; k < kClassCount; ++k)
      if (((deadTargets >> k) & 1u) && mm.isA(k, fi.target)) reaches = true;
    if (!reaches) continue;
    for (auto& [e, extent] : extents_)
      for (int k = 0; k < kClassCount; ++k)
        if (mm.isA(k, fi.owner))
          extent->instances[k].forEach([&](int32_t h) {
            if (dead.contains(h)) return;
            Object* o = object(h);
            if (fi.single()) {
              if (dead.contains(ref(o, f))) setRefRaw(h, o, f, 0, false);
            } else if (Collection* c = featureCollection(o, f)) {
              c->items.erase(std::remove_if(c->items.begin(), c->items.end(),
                                            [&](int32_t t) { return dead.contains(t); }),
                             c->items.end());
            }
          });
  }

  // Links with the objects that stay: their ends shrink or become empty, one
  // pass over each collection however many of its elements go.
  std::unordered_set<Collection*> shrink;
  for (int32_t h : order) {
    const Object* o = object(h);
    for (int f : mm.classes[o->cls].features) {
      const FeatureInfo& fi = mm.features[f];
      if (fi.opposite < 0 || !(fi.single() || fi.multi())) continue;
      int g = fi.opposite;
      for (int32_t b : linked(o, f)) {
        if (dead.contains(b)) continue;
        Object* ob = object(b);
        if (mm.features[g].single()) {
          if (ref(ob, g) == h) setRefRaw(b, ob, g, 0, false);
        } else if (Collection* c = featureCollection(ob, g)) {
          shrink.insert(c);
        }
      }
    }
    // The values it held by value and that stay have one holder less.
    for (int f : mm.classes[o->cls].features)
      if (mm.features[f].heldByValue())
        for (int32_t t : linked(o, f))
          if (!dead.contains(t)) held(t, -1);
  }
  for (Collection* c : shrink)
    c->items.erase(std::remove_if(c->items.begin(), c->items.end(), [&](int32_t t) { return dead.contains(t); }),
                   c->items.end());

  // Out of the indexes.
  std::unordered_map<int32_t, std::vector<int32_t>> lists;  // extent -> how many go, by class
  for (int32_t h : order) {
    const Object* o = object(h);
    std::vector<int32_t>& going = lists[o->extent];
    if (going.empty()) going.assign(kClassCount, 0);
    ++going[o->cls];
    if (mm.isA(o->cls, K_ModelElement)) {
      const char* name = read(o, F_ModelElement_name).s;
      int32_t container = ref(o, F_ModelElement_container);
      if (name && container) nameIndexRemove(h, container, name);
    }
  }
  // A few go by a search each, many by one pass.
  constexpr int32_t kSearched = 16;
  for (auto& [e, going] : lists) {
    Extent& x = *extents_.find(e)->second;
    for (int k = 0; k < kClassCount; ++k)
      if (going[k] > kSearched) x.instances[k].removeIf([&](int32_t h) { return dead.contains(h); });
  }
  for (int32_t h : order) {
    const Object* o = object(h);
    if (lists[o->extent][o->cls] <= kSearched) extents_.find(o->extent)->second->instances[o->cls].removeOne(h);
  }

  // From here on their handles name nothing, for ever.  A value shared by
  // many keeps its entries until a sweep, which then drops them.
  std::vector<uint32_t> records;
  records.reserve(order.size());
  for (int32_t h : order) {
    records.push_back(handles.refOf(h));
    handles.retract(h, records.back());
  }
  for (size_t i = 0; i < order.size(); ++i) {
    const auto* o = static_cast<const Object*>(handles.record(records[i]));
    for (int f : mm.classes[o->cls].features)
      if (mm.features[f].kind == FeatureKind::Attr) {
        Scalar v = read(o, f);
        if (indexed(v)) dropValue(order[i], o, f, v);
      }
  }
  std::vector<int32_t> freeHandles;
  for (uint32_t r : records) freeObject(static_cast<Object*>(handles.record(r)), r, freeHandles);
  handles.recycle(freeHandles);
  // Records and texts stay with the store for later creations; what was
  // taken from malloc (link vectors, long texts) is given back to the system.
  constexpr size_t kTrimAfter = 65536;
  if (order.size() >= kTrimAfter) malloc_trim(0);
  for (auto& [e, going] : lists) {
    auto it = extents_.find(e);
    bool empty = true;
    for (const HandleList& l : it->second->instances) empty = empty && l.empty();
    if (empty) extents_.erase(it);
  }
  return order.size();
}

// ---- extents ----

std::vector<int32_t> Store::extentsInUse() const {
  std::vector<int32_t> out;
  for (const auto& [e, extent] : extents_)
    for (const HandleList& l : extent->instances)
      if (!l.empty()) {
        out.push_back(e);
        break;
      }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int32_t> Store::instancesIn(int32_t e) const {
  std::vector<int32_t> out;
  if (const Extent* x = extent(e))
    for (const HandleList& l : x->instances) l.appendTo(out);
  return out;
}

}  // namespace repo
