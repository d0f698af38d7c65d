// ModelRepository_readModel and ModelRepository_writeModel: a model
// document read into a model extent whole or not at all, and an extent
// written as one document.
//
// A read builds the metamodel's view and the image of the file with no
// lock held, then takes the store's exclusive section once (models.hpp's
// ModelRead) and makes every object, value and link in it; a refusal
// there undoes all it made.  A write copies the extent into an image under
// the shared section, then writes the file with no lock held.
//
// What the store does not hold is kept here, by extent and handle: each
// object's xmi.id and xmi.uuid, its links into documents not read (hrefs),
// the XMI.extension elements of the file, and the ids of every document
// read, so that a link into a document resolves when that document is read
// into the same extent.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "call.hpp"
#include "model_interchange.hpp"
#include "models.hpp"
#include "repository_extensions.h"
#include "warnings.hpp"
#include "xmi.hpp"

namespace xmi::models {

namespace {

struct KeptObject {
  int cls = -1;  // of the view
  std::string id, uuid, extension;
  std::vector<std::pair<int, std::string>> hrefs;  // (feature of the view, href)
};

struct Kept {
  std::shared_ptr<const Metamodel> view;
  std::unordered_map<int32_t, KeptObject> objects;
  std::map<std::string, std::vector<int32_t>> documents;  // each document read: its objects
  std::vector<int32_t> pending;                           // objects with links into documents not read
  std::string contentExtension, extensions;
};

// Whether a link of an association is made from this side: the image holds
// it at both ends, and the store makes the other end itself.  From the
// ordered end, so that its order is the file's; else from the end whose
// values are at the association's second end.
bool madeFromHere(const Metamodel& view, int feature, int targetCls) {
  const Feature& f = view.features[size_t(feature)];
  int back = view.oppositeFeature(feature, targetCls);
  if (back < 0) return true;
  const Feature& b = view.features[size_t(back)];
  bool mine = f.ordered && f.multi(), theirs = b.ordered && b.multi();
  if (mine != theirs) return mine;
  return f.end == 1;
}

std::mutex keptLock;
std::map<int, Kept> kept;  // by extent

// What was kept for extents dropped since goes (extent numbers are not
// given again).
void sweep() {
  std::lock_guard<std::mutex> hold(keptLock);
  repo::ReadSection section;
  for (auto it = kept.begin(); it != kept.end();)
    it = repo::models::metamodelOf(it->first) ? std::next(it) : kept.erase(it);
}

// The extent's view, built once per extent (its metamodel is frozen while it lives).
std::shared_ptr<const Metamodel> viewOf(int extent, std::string& reason) {
  sweep();
  {
    std::lock_guard<std::mutex> hold(keptLock);
    auto it = kept.find(extent);
    if (it != kept.end() && it->second.view) return it->second.view;
  }
  int n = ModelRepository_extentPackages(extent, nullptr, 0);
  if (n <= 0) {
    reason = "extent " + std::to_string(extent) + " is no model extent";
    return nullptr;
  }
  std::vector<int> packages(static_cast<size_t>(n));
  ModelRepository_extentPackages(extent, packages.data(), n);
  auto view = std::make_shared<Metamodel>();
  if (!view->build(packages.data(), n, reason)) return nullptr;
  std::lock_guard<std::mutex> hold(keptLock);
  Kept& k = kept[extent];
  if (!k.view) k.view = view;
  return k.view;
}

// The view's classes and features as the store numbers them.
struct Numbers {
  std::vector<int> cls, feature;  // -1: the store has none
  Numbers(const Metamodel& view, const repo::Metamodel& mm) : cls(view.classes.size(), -1),
                                                             feature(view.features.size(), -1) {
    for (size_t c = 0; c < view.classes.size(); ++c) cls[c] = repo::models::classOfElement(mm, view.classes[c].handle);
    for (size_t f = 0; f < view.features.size(); ++f) {
      int owner = cls[size_t(view.features[f].owner)];
      if (owner >= 0) feature[f] = repo::models::featureOfElement(mm, owner, view.features[f].element);
    }
  }
};

std::string lastRejection() {
  const char* r = ModelRepository_lastRejection();
  return r ? r : "";
}

// Makes the image in the store under one exclusive section; false with the
// reason (and nothing made) when the store refuses part of it.
bool create(int extent, const Metamodel& view, Image& image, Kept& keep, const std::string& document,
            std::string& reason) {
  repo::models::ModelRead read(extent);
  const repo::Metamodel* mm = read.metamodel();
  if (!mm) return reason = "extent " + std::to_string(extent) + " is no model extent", false;
  Numbers numbers(view, *mm);
  auto refused = [&](const std::string& what) {
    reason = "the repository refused part of the model: " + what + ": " + lastRejection();
    read.undo();
    return false;
  };
  for (ImageObject& o : image.objects) {
    int c = numbers.cls[size_t(o.cls)];
    o.handle = c < 0 ? 0 : read.create(c);
    if (!o.handle) return refused("an object of " + view.classes[size_t(o.cls)].qualified);
  }
  // Data values, then links: each association's link once, from the side
  // the image met it first, so both ends keep the file's order there.
  for (ImageObject& o : image.objects)
    for (const Slot& s : o.slots) {
      int f = numbers.feature[size_t(s.feature)];
      if (s.texts.empty()) continue;
      if (f < 0) return refused("feature " + view.features[size_t(s.feature)].name);
      for (const std::string& t : s.texts)
        if (!read.setText(o.handle, f, t.c_str())) return refused("a value of " + view.features[size_t(s.feature)].name);
    }
  // madeFromHere by (feature, the target's class), asked once a pair: a
  // model has millions of links of a few hundred kinds.
  std::vector<std::vector<int8_t>> fromHere(view.features.size());
  auto madeHere = [&](int feature, int targetCls) {
    std::vector<int8_t>& known = fromHere[size_t(feature)];
    if (known.empty()) known.assign(view.classes.size(), -1);
    int8_t& k = known[size_t(targetCls)];
    if (k < 0) k = madeFromHere(view, feature, targetCls) ? 1 : 0;
    return k == 1;
  };
  for (ImageObject& o : image.objects) {
    for (const Slot& s : o.slots) {
      if (s.targets.empty()) continue;
      const Feature& vf = view.features[size_t(s.feature)];
      int f = numbers.feature[size_t(s.feature)];
      if (f < 0) return refused("feature " + vf.name);
      for (int t : s.targets) {
        if (!madeHere(s.feature, image.objects[size_t(t)].cls)) continue;
        bool ok = vf.multi() ? read.addObject(o.handle, f, image.objects[size_t(t)].handle)
                             : read.setObject(o.handle, f, image.objects[size_t(t)].handle);
        if (!ok) return refused("a link of " + vf.name);
      }
    }
  }
  // What the store does not hold, kept beside it.
  std::vector<int32_t>& made = keep.documents[document];
  made.reserve(made.size() + image.objects.size());
  keep.objects.reserve(keep.objects.size() + image.objects.size());
  for (ImageObject& o : image.objects) {
    KeptObject k;
    k.cls = o.cls;
    k.id = std::move(o.id);
    k.uuid = std::move(o.uuid);
    k.extension = std::move(o.extension);
    for (const Slot& s : o.slots)
      for (const std::string& h : s.hrefs) k.hrefs.push_back({s.feature, h});
    if (!k.hrefs.empty()) keep.pending.push_back(o.handle);
    made.push_back(o.handle);
    keep.objects[o.handle] = std::move(k);
  }
  keep.contentExtension += image.contentExtension;
  keep.extensions += image.extensions;
  // Links into documents read into this extent resolve now: this one's
  // into earlier ones, and earlier ones' into this one.
  std::map<std::string, std::unordered_map<std::string, int32_t>> idsOf;  // of the documents named, made once
  auto idOf = [&](const std::string& doc, const std::string& id) -> int32_t {
    auto d = keep.documents.find(doc);
    if (d == keep.documents.end()) return 0;
    auto [ids, fresh] = idsOf.try_emplace(doc);
    if (fresh)
      for (int32_t h : d->second) {
        auto k = keep.objects.find(h);
        if (k != keep.objects.end() && !k->second.id.empty()) ids->second.emplace(k->second.id, h);
      }
    auto it = ids->second.find(id);
    return it == ids->second.end() ? 0 : it->second;
  };
  std::vector<int32_t> still;
  for (int32_t handle : keep.pending) {
    auto& hrefs = keep.objects[handle].hrefs;
    for (size_t j = 0; j < hrefs.size();) {
      const std::string& h = hrefs[j].second;
      size_t cut = h.find('#') != std::string::npos ? h.find('#') : h.find('|');
      int32_t target = cut == std::string::npos ? 0 : idOf(h.substr(0, cut), h.substr(cut + 1));
      if (!target) {
        ++j;
        continue;
      }
      const Feature& vf = view.features[size_t(hrefs[j].first)];
      int f = numbers.feature[size_t(hrefs[j].first)];
      bool ok = f >= 0 && (vf.multi() ? read.addObject(handle, f, target) : read.setObject(handle, f, target));
      if (!ok) return refused("a link into " + h);
      hrefs.erase(hrefs.begin() + long(j));
    }
    if (!hrefs.empty()) still.push_back(handle);
  }
  keep.pending = std::move(still);
  return true;
}

// The extent as an image, under the shared section.
bool exportImage(int extent, const Metamodel& view, const Kept* keep, Image& image, std::string& reason) {
  repo::ReadSection section;
  const repo::Metamodel* mm = repo::models::metamodelOf(extent);
  if (!mm) return reason = "extent " + std::to_string(extent) + " is no model extent", false;
  Numbers numbers(view, *mm);
  std::vector<int> classOfNumber(mm->classes.size(), -1);  // the store's class -> the view's
  for (size_t c = 0; c < numbers.cls.size(); ++c)
    if (numbers.cls[c] >= 0) classOfNumber[size_t(numbers.cls[c])] = int(c);
  // Per class of the view, once for the whole extent: the features an
  // object's values are asked of (one feature of the object by its first
  // Reference, none derived, each the store has), as (view's, store's).
  std::vector<std::vector<std::pair<int, int>>> asked(view.classes.size());
  std::vector<bool> listed(view.classes.size(), false);
  auto featuresOf = [&](int cls) -> const std::vector<std::pair<int, int>>& {
    std::vector<std::pair<int, int>>& list = asked[size_t(cls)];
    if (listed[size_t(cls)]) return list;
    listed[size_t(cls)] = true;
    for (int vf : view.classes[size_t(cls)].features) {
      int f = numbers.feature[size_t(vf)];
      if (view.canonical(cls, vf) == vf && f >= 0 && !view.features[size_t(vf)].derived) list.push_back({vf, f});
    }
    return list;
  };
  std::vector<int32_t> handles = repo::models::objects(extent);
  // Handles to places: the extent's handles are in order, mostly close together.
  std::vector<int> placeOf;
  int32_t first = handles.empty() ? 0 : handles.front();
  if (!handles.empty()) placeOf.assign(size_t(handles.back() - first) + 1, -1);
  for (size_t i = 0; i < handles.size(); ++i) placeOf[size_t(handles[i] - first)] = int(i);
  auto place = [&](int32_t h) {
    return h >= first && size_t(h - first) < placeOf.size() ? placeOf[size_t(h - first)] : -1;
  };
  image.objects.resize(handles.size());
  for (size_t i = 0; i < handles.size(); ++i) {
    const repo::Object* o = repo::models::modelObject("ModelRepository_writeModel", handles[i]);
    ImageObject& io = image.objects[i];
    io.handle = handles[i];
    int c = repo::models::classOf(o);
    io.cls = c >= 0 && size_t(c) < classOfNumber.size() ? classOfNumber[size_t(c)] : -1;
    if (io.cls < 0) return reason = "an object of a class outside the metamodel's view", false;
    int32_t container = repo::models::containerOf(o);
    io.container = container ? place(container) : -1;
    const std::vector<std::pair<int, int>>& features = featuresOf(io.cls);
    for (const auto& [vf, f] : features) {
      if (!repo::models::isSet(o, f)) continue;
      Slot s;
      s.feature = vf;
      if (view.features[size_t(vf)].kind == ValueKind::Object) {
        // The store's handles made places where they stand, no second vector.
        s.targets = repo::models::targets(o, f);
        size_t n = 0;
        for (int32_t t : s.targets)
          if (int at = place(t); at >= 0) s.targets[n++] = at;
        s.targets.resize(n);
      } else if (view.features[size_t(vf)].multi()) {
        s.texts = repo::models::texts(o, f);
      } else {
        s.texts.push_back(repo::models::text(o, f));
      }
      io.slots.push_back(std::move(s));
    }
    if (!keep) continue;
    auto k = keep->objects.find(handles[i]);
    // A handle used again by another object does not take the old one's identity.
    if (k == keep->objects.end() || k->second.cls != io.cls) continue;
    io.id = k->second.id;
    io.uuid = k->second.uuid;
    io.extension = k->second.extension;
    for (const auto& kept : k->second.hrefs) {
      const int vf = kept.first;
      Slot* s = io.slot(vf);
      if (!s) {
        const std::vector<int16_t>& rank = view.classes[size_t(io.cls)].rank;
        auto at = std::find_if(io.slots.begin(), io.slots.end(),
                               [&](const Slot& x) { return rank[size_t(x.feature)] > rank[size_t(vf)]; });
        s = &*io.slots.insert(at, Slot{vf, {}, {}, {}});
      }
      s->hrefs.push_back(kept.second);
    }
  }
  if (keep) {
    image.contentExtension = keep->contentExtension;
    image.extensions = keep->extensions;
  }
  return true;
}

int refuse(const char* fn, const std::string& reason) {
  repo::rejectText((std::string(fn) + ": " + reason).c_str());
  return -1;
}

}  // namespace

int readModel(int extent, const char* path, int options) {
  constexpr const char* fn = "ModelRepository_readModel";
  repo::warnings::clear();
  if (!path || !*path) return refuse(fn, "no path");
  std::string reason;
  std::shared_ptr<const Metamodel> view = viewOf(extent, reason);
  if (!view) return refuse(fn, reason);
  Image image;
  ReadResult r = readFile(*view, path, options & MODEL_READ_SKIP_UNKNOWN ? kSkipUnknown : 0, image);
  for (size_t at = 0, next; at < r.warnings.size(); at = next + 1) {
    next = r.warnings.find('\n', at);
    repo::warnings::add(std::string_view(r.warnings).substr(at, next - at));
  }
  if (!r.ok) return refuse(fn, r.reason);
  const char* slash = std::strrchr(path, '/');
  std::string document = slash ? slash + 1 : path;
  std::lock_guard<std::mutex> hold(keptLock);
  Kept before = kept[extent];
  if (!create(extent, *view, image, kept[extent], document, reason)) {
    kept[extent] = std::move(before);
    return refuse(fn, reason);
  }
  return int(image.objects.size());
}

int writeModel(int extent, const char* path) {
  constexpr const char* fn = "ModelRepository_writeModel";
  if (!path || !*path) return refuse(fn, "no path"), 0;
  std::string reason;
  std::shared_ptr<const Metamodel> view = viewOf(extent, reason);
  if (!view) return refuse(fn, reason), 0;
  Image image;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    auto k = kept.find(extent);
    if (!exportImage(extent, *view, k == kept.end() ? nullptr : &k->second, image, reason)) return refuse(fn, reason), 0;
  }
  if (saveImage(*view, image, path, reason) != 0) return refuse(fn, reason), 0;
  return 1;
}

std::shared_ptr<const Metamodel> extentView(int extent, std::string& reason) { return viewOf(extent, reason); }

bool extentImage(int extent, const Metamodel& view, Image& image, std::string& reason) {
  std::lock_guard<std::mutex> hold(keptLock);
  auto k = kept.find(extent);
  return exportImage(extent, view, k == kept.end() ? nullptr : &k->second, image, reason);
}

bool createImage(int extent, const Metamodel& view, Image& image, const std::string& document, std::string& reason) {
  std::lock_guard<std::mutex> hold(keptLock);
  Kept before = kept[extent];
  if (create(extent, view, image, kept[extent], document, reason)) return true;
  kept[extent] = std::move(before);
  return false;
}

}  // namespace xmi::models

REPO_EXPORT int ModelRepository_readModel(int extent, const char* path, int options) {
  return xmi::models::readModel(extent, path, options);
}

REPO_EXPORT int ModelRepository_writeModel(int extent, const char* path) {
  return xmi::models::writeModel(extent, path);
}
