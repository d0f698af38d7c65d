// The ends of records: releasing free collections, deleting objects with
// what they contain and the values only they hold, listing extents.
#include <malloc.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "records.hpp"

namespace repo {
namespace {

// Releases waiting for an exclusive section: at most this many, or this
// many bytes of elements, before the releasing thread takes the lock for
// them.  An exclusive section stops every reader for a moment: it is paid
// once in many releases.
constexpr size_t kRetiredRecords = 16384;
constexpr size_t kRetiredBytes = size_t(32) << 20;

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
  if (mine->released == ThreadCache::kReleases || mine->releasedBytes >= kRetiredBytes / 32) reclaimDue = handOver(mine);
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

std::vector<Store::Retired> Store::takeRetired() {
  if (tState.cache) handOver(tState.cache);
  std::vector<Retired> batch;
  std::lock_guard<std::mutex> hold(retiring_);
  batch.swap(retired_);
  retiredBytes_ = 0;
  retiredWaiting_.store(0, std::memory_order_relaxed);
  return batch;
}

void Store::destroyRetired(const std::vector<Retired>& batch) {
  if (batch.empty()) return;
  std::vector<int32_t> free;
  std::vector<uint32_t> rooms;
  free.reserve(batch.size());
  rooms.reserve(batch.size());
  for (const Retired& r : batch) {
    static_cast<Collection*>(handles.record(r.ref))->~Collection();
    rooms.push_back(r.ref);
    free.push_back(r.handle);
  }
  handles.freeRecords(rooms, sizeof(Collection));
  handles.recycle(free);
}

void Store::reclaim() { destroyRetired(takeRetired()); }

// ---- collections held by `any` values ----

void Store::noteAnyHolder(int32_t any, int32_t old, int32_t now) {
  if (old == now) return;
  if (old) {
    auto [first, last] = anyHolders_.equal_range(old);
    for (auto it = first; it != last; ++it)
      if (it->second == any) {
        anyHolders_.erase(it);
        break;
      }
  }
  if (now) anyHolders_.emplace(now, any);
}

void Store::emptyAnyHolders(int32_t h) {
  std::vector<int32_t> holding;
  auto [first, last] = anyHolders_.equal_range(h);
  for (auto it = first; it != last; ++it) holding.push_back(it->second);
  for (int32_t any : holding)
    if (Object* o = object(any))
      for (int f : {F_any_sequenceVal, F_any_structVal})
        if (ref(o, f) == h) setRefRaw(any, o, f, 0, false);  // which forgets it as a holder
}

// ---- objects ----

void Store::freeObject(Object* o, uint32_t ref, std::vector<int32_t>& freeHandles) {
  const Metamodel& m = metamodelOf(o);
  const ClassInfo& c = m.classes[size_t(classOf(o))];
  for (int f : c.features) {
    const FeatureInfo& fi = m.features[size_t(f)];
    bool text = fi.kind == FeatureKind::Attr && (fi.type == VType::STRING || fi.type == VType::CHAR);
    if (text && !(c.at[f].width && ((o->flagWord() >> c.at[f].bit) & 1))) texts_.release(slot<char*>(o, c.at[f].offset));
  }
  if (c.hasLinks)
    if (uint32_t n = slot<uint32_t>(o, c.linksOffset)) {
      for (const LinkEntry& e : linkRecords_->all[n - 1]) {
        delete e.strings();
        if (Collection* fc = e.collection()) {  // the feature's collection goes with it
          uint32_t room = handles.refOf(fc->handle);
          handles.retract(fc->handle, room);
          freeHandles.push_back(fc->handle);
          fc->~Collection();
          handles.freeRecord(room, sizeof(Collection));
        }
      }
      linkRecords_->all[n - 1].clear();
      freeLinks_.push_back(n);
    }
  handles.freeRecord(ref, c.size);
}

// One delete, step by step, under the exclusive lock.
class Deletion {
 public:
  Deletion(Store& s, const std::vector<int32_t>& roots) : s_(s), mm_(s.mm), dead_(s.handles.drawn()) {
    collect(roots);
  }
  // Why the delete would change a frozen element (of a metamodel a model
  // extent instantiates), or nullptr: one that goes, or one that stays
  // and is linked to one that goes.
  const char* frozenRefusal() const {
    for (int32_t h : order_) {
      if (const char* why = s_.frozenRefusal(h)) return why;
      const Object* o = s_.object(h);
      if (o->extent < 0) continue;
      for (int f : mm_.classes[o->cls].features)
        if (mm_.features[f].opposite >= 0)
          for (int32_t b : s_.linked(o, f))
            if (!dead_.contains(b))
              if (const char* why = s_.frozenRefusal(b)) return why;
    }
    return nullptr;
  }
  size_t run() {
    if (order_.empty()) return 0;
    for (int32_t h : order_) s_.touch(h);  // a reader that cached their values must ask again (and be refused)
    emptyHoldersByValue();
    emptyAnysOfCollectionsGoing();
    unlinkFromSurvivors();
    dropFromIndexes();
    giveBack();
    return order_.size();
  }

 private:
  // The roots, their contents (recursively), and the value records whose
  // every holder goes.
  void collect(const std::vector<int32_t>& roots) {
    for (int32_t r : roots) add(r);
    for (size_t i = 0; i < order_.size(); ++i) {
      const Object* o = s_.object(order_[i]);
      if (o->extent < 0) {  // a model object: its parts go with it
        const Metamodel& m = s_.metamodelOf(o);
        for (int f : m.classes[size_t(s_.classOf(o))].features)
          if (m.features[size_t(f)].flags & kModelComposite)
            for (int32_t t : s_.linked(o, f)) add(t);
        continue;
      }
      if (mm_.isA(o->cls, K_Namespace))
        if (const Collection* contents = s_.featureCollection(o, F_Namespace_contents))
          for (int32_t e : contents->items) add(e);
      for (int f : mm_.classes[o->cls].features)
        if (mm_.features[f].heldByValue())
          for (int32_t t : s_.linked(o, f))
            if (const uint32_t* n = s_.holders(t)) {
              if (*n == 1 && !dead_.contains(t)) add(t);  // its one holder goes
              else if (++heldByDead_[t] == *n) add(t);
            }
    }
    // Which classes of what goes may still be held by value by what stays:
    // model elements (objRefVal, elementInError) while any such value is
    // set, and value records deleted as roots while others hold them.
    if (s_.elementsHeldByValue_ > 0)
      for (int32_t h : order_)
        if (!s_.holders(h) && s_.object(h)->extent >= 0) heldClasses_ |= uint64_t(1) << s_.object(h)->cls;
    for (int32_t r : roots)
      if (const uint32_t* n = s_.holders(r)) {
        auto counted = heldByDead_.find(r);
        if (*n > (counted == heldByDead_.end() ? 0 : counted->second)) heldClasses_ |= uint64_t(1) << s_.object(r)->cls;
      }
    std::unordered_map<int32_t, uint32_t>().swap(heldByDead_);
  }

  void add(int32_t h) {
    if (s_.object(h) && dead_.insert(h)) order_.push_back(h);
  }

  size_t dropDead(HandleVector& items) const {
    const size_t before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [&](int32_t t) { return dead_.contains(t); }), items.end());
    return before - items.size();
  }

  // Handles of what goes held by value by what stays become empty: found by
  // a walk of the instances of the classes with such a feature.
  void emptyHoldersByValue() {
    for (int f = 0; f < kFeatureCount && heldClasses_; ++f) {
      const FeatureInfo& fi = mm_.features[f];
      if (!fi.heldByValue()) continue;
      bool reaches = false;
      for (int k = 0; k < kClassCount; ++k)
        if (((heldClasses_ >> k) & 1u) && mm_.isA(k, fi.target)) reaches = true;
      if (!reaches) continue;
      const bool element = !mm_.classes[fi.target].holdersOffset;
      for (auto& [e, extent] : s_.extents_)
        for (int k = 0; k < kClassCount && e >= 0; ++k)
          if (mm_.isA(k, fi.owner))
            extent->instances[k].forEach([&](int32_t h) {
              if (dead_.contains(h)) return;
              Object* o = s_.object(h);
              if (fi.single()) {
                if (dead_.contains(s_.ref(o, f))) s_.setRefRaw(h, o, f, 0, false);
              } else if (Collection* c = s_.featureCollection(o, f)) {
                size_t dropped = dropDead(c->items);
                if (dropped) s_.touch(h);
                if (element) s_.elementsHeldByValue_ -= int64_t(dropped);
              }
            });
    }
  }

  // The feature collections of what goes go with it, and their handles are
  // issued again: an `any` that stays and holds one is emptied.  An `any`
  // that goes stops counting as a holder.
  void emptyAnysOfCollectionsGoing() {
    if (s_.anyHolders_.empty()) return;
    for (int32_t h : order_) {
      Object* o = s_.object(h);
      if (o->extent >= 0 && o->cls == K_any)
        for (int f : {F_any_sequenceVal, F_any_structVal}) s_.noteAnyHolder(h, s_.ref(o, f), 0);
    }
    for (int32_t h : order_)
      if (const Links* l = s_.links(s_.object(h)))
        for (const LinkEntry& e : *l)
          if (const Collection* c = e.collection())
            if (s_.heldByAny(c->handle)) s_.emptyAnyHolders(c->handle);
  }

  // Links with what stays lose their other end: a single reference becomes
  // empty, a collection shrinks by one pass however many of its elements
  // go.  What stays and was held by what goes has one holder less.
  void unlinkFromSurvivors() {
    std::unordered_set<Collection*> shrink;
    for (int32_t h : order_) {
      const Object* o = s_.object(h);
      const Metamodel& m = s_.metamodelOf(o);
      for (int f : m.classes[size_t(s_.classOf(o))].features) {
        const FeatureInfo& fi = m.features[size_t(f)];
        if (fi.opposite >= 0 && (fi.single() || fi.multi())) {
          const int g = fi.opposite;
          for (int32_t b : s_.linked(o, f)) {
            if (dead_.contains(b)) continue;
            Object* ob = s_.object(b);
            if (!m.features[size_t(g)].single()) {
              if (Collection* c = s_.featureCollection(ob, g)) shrink.insert(c);
            } else if (s_.ref(ob, g) == h) {
              s_.setRefRaw(b, ob, g, 0, false);
            }
          }
        } else if (fi.heldByValue()) {
          for (int32_t t : s_.linked(o, f)) {
            if (!mm_.classes[fi.target].holdersOffset) --s_.elementsHeldByValue_;
            else if (!dead_.contains(t)) s_.held(t, -1);
          }
        }
      }
    }
    for (Collection* c : shrink) {
      dropDead(c->items);
      s_.touch(c->owner);
    }
  }

  // Out of the names index and the instance lists; then their handles name
  // nothing, for ever, and their values leave the value indexes: a value
  // shared by many keeps its entries until a sweep, which drops them then.
  void dropFromIndexes() {
    for (int32_t h : order_) {
      const Object* o = s_.object(h);
      std::vector<int32_t>& going = lists_[o->extent];
      if (going.empty()) going.assign(s_.metamodelOf(o).classes.size(), 0);
      ++going[size_t(s_.classOf(o))];
      if (o->extent >= 0 && mm_.isA(o->cls, K_ModelElement)) {
        const char* name = s_.read(o, F_ModelElement_name).s;
        int32_t container = s_.ref(o, F_ModelElement_container);
        if (name && container) s_.nameIndexRemove(h, container, name);
      }
    }
    records_.reserve(order_.size());
    for (int32_t h : order_) {
      records_.push_back(s_.handles.refOf(h));
      s_.handles.retract(h, records_.back());
    }
    for (auto& [e, going] : lists_) {  // the instance lists skip them, and drop them when they are many
      Extent& x = *s_.extents_.find(e)->second;
      for (size_t k = 0; k < going.size(); ++k)
        if (going[k]) x.instances[k].noteGone(size_t(going[k]));
    }
    for (size_t i = 0; i < order_.size(); ++i) {
      const auto* o = static_cast<const Object*>(s_.handles.record(records_[i]));
      const Metamodel& m = s_.metamodelOf(o);
      for (int f : m.classes[size_t(s_.classOf(o))].features)
        if (m.features[size_t(f)].kind == FeatureKind::Attr) {
          Scalar v = s_.read(o, f);
          if (Store::indexed(v)) s_.dropValue(order_[i], o, f, v);
        }
    }
  }

  // Records and texts stay with the store for later creations; what was
  // taken from malloc (link vectors, long texts) is given back to the
  // system after a large delete.  Extents left empty are forgotten.
  void giveBack() {
    std::vector<int32_t> freeHandles;
    for (uint32_t r : records_) s_.freeObject(static_cast<Object*>(s_.handles.record(r)), r, freeHandles);
    s_.handles.recycle(freeHandles);
    constexpr size_t kTrimAfter = 65536;
    if (order_.size() >= kTrimAfter) malloc_trim(0);
    for (auto& [e, going] : lists_) {
      auto it = s_.extents_.find(e);
      bool empty = true;
      for (const HandleList& l : it->second->instances) empty = empty && l.empty();
      if (!empty) continue;
      if (s_.atHand_ == it->second.get()) s_.atHand_ = nullptr;
      s_.extents_.erase(it);
    }
  }

  Store& s_;
  const Metamodel& mm_;
  HandleSet dead_;
  std::vector<int32_t> order_;
  std::unordered_map<int32_t, uint32_t> heldByDead_;  // value record -> references from what goes
  uint64_t heldClasses_ = 0;
  std::unordered_map<int32_t, std::vector<int32_t>> lists_;  // extent -> how many go, by class
  std::vector<uint32_t> records_;
};

size_t Store::remove(const std::vector<int32_t>& roots) {
  reclaim();
  enterDeferred();  // before any extent is forgotten
  return Deletion(*this, roots).run();
}

const char* Store::removalRefusal(const std::vector<int32_t>& roots) {
  if (!anyFrozen()) return nullptr;
  return Deletion(*this, roots).frozenRefusal();
}

// ---- extents ----

std::vector<int32_t> Store::extentsInUse() const {
  std::vector<int32_t> out;
  for (const auto& [e, extent] : extents_)
    if (e >= 0)  // the MOF extents: model extents are listed by their packages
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
