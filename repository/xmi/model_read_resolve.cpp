// The resolution of a parsed model document: ids made objects, values
// checked against their types, links entered at both ends once (a link
// the file gives twice, by nesting and again by reference, or from both
// ends, is one link), containers set, and the checks of the whole file.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>

#include "model_read.hpp"
#include "model_values.hpp"
#include "xmi_text.hpp"

namespace xmi::models {

namespace {

}  // namespace

Slot* ImageObject::slot(int feature) {
  for (Slot& s : slots)
    if (s.feature == feature) return &s;
  return nullptr;
}

const Slot* ImageObject::slot(int feature) const { return const_cast<ImageObject*>(this)->slot(feature); }

// The slot of the feature, made in the order of the class's features.
static Slot& slotOf(const Metamodel& m, ImageObject& o, int feature) {
  if (Slot* s = o.slot(feature)) return *s;
  const std::vector<int16_t>& rank = m.classes[o.cls].rank;
  auto place = [&](int f) { return rank[f]; };
  int mine = place(feature);
  auto it = std::find_if(o.slots.begin(), o.slots.end(), [&](const Slot& s) { return place(s.feature) > mine; });
  it = o.slots.insert(it, Slot());
  it->feature = feature;
  return *it;
}

bool ModelReader::value(const StValue& v, Image& image) {
  const Feature& f = m_.features[v.feature];
  ImageObject& o = image.objects[v.object];
  std::string text, why;
  if (!normalizeValue(m_, f, v.text, text, why)) {
    failAt("bad value '" + v.text + "' for '" + f.name + "' of '" + m_.classes[o.cls].name + "': " + why, v.pos);
    return false;
  }
  if (f.derived) {
    warn("derived feature '" + f.name + "' given a value: ignored");
    return true;
  }
  Slot& s = slotOf(m_, o, v.feature);
  if (!f.multi() && !s.texts.empty()) {
    if (s.texts[0] == text) return true;
    failAt("several values for the single-valued '" + f.name + "' of '" + m_.classes[o.cls].name + "'", v.pos);
    return false;
  }
  s.texts.push_back(std::move(text));
  return true;
}

// Enters a link from `object`'s feature to `target`, and its other end.
bool ModelReader::link(int object, int feature, int target, Pos pos, Image& image) {
  const Feature& f = m_.features[feature];
  ImageObject& o = image.objects[object];
  ImageObject& t = image.objects[target];
  if (f.type >= 0 && !m_.isA(t.cls, f.type)) {
    failAt("a link to an element of the wrong class: '" + f.name + "' of '" + m_.classes[o.cls].name +
               "' takes a " + m_.classes[f.type].name + ", not the " + m_.classes[t.cls].name + " '" + t.id + "'",
           pos);
    return false;
  }
  LinkKey key = f.association >= 0
                    ? LinkKey{uint32_t(2 * f.association), uint32_t(f.end == 0 ? target : object),
                              uint32_t(f.end == 0 ? object : target)}
                    : LinkKey{uint32_t(2 * feature + 1), uint32_t(object), uint32_t(target)};
  if (linked_.contains(key)) return true;  // given again
  Slot& s = slotOf(m_, o, feature);
  if (!f.multi() && !s.targets.empty()) {
    failAt("several values for the single-valued '" + f.name + "' of '" + m_.classes[o.cls].name + "'", pos);
    return false;
  }
  int whole = f.composite ? object : f.container ? target : -1;
  int part = f.composite ? target : f.container ? object : -1;
  if (part >= 0) {
    int& c = image.objects[part].container;
    if (c >= 0 && c != whole) {
      failAt("element '" + image.objects[part].id + "' in two containers", pos);
      return false;
    }
    c = whole;
  }
  int other = m_.oppositeFeature(feature, t.cls);
  if (other >= 0) {
    const Feature& back = m_.features[other];
    if (!m_.isA(t.cls, back.owner)) {
      failAt("a link to an element of the wrong class: '" + f.name + "' of '" + m_.classes[o.cls].name + "'", pos);
      return false;
    }
    Slot& b = slotOf(m_, t, other);
    if (!back.multi() && !b.targets.empty() && b.targets[0] != object) {
      failAt("several values for the single-valued '" + back.name + "' of '" + m_.classes[t.cls].name + "' '" +
                 t.id + "'",
             pos);
      return false;
    }
    // slotOf may have moved o's slots when t is o.
    Slot& again = *image.objects[object].slot(feature);
    again.targets.push_back(target);
    b.targets.push_back(object);
    linked_.insert(key);
    return true;
  }
  s.targets.push_back(target);
  linked_.insert(key);
  return true;
}

// The object a reference names, -1 when it names none (failure set), -2 for
// a link into another document (`external` set).
int ModelReader::target(const StRef& r, std::string& external) {
  if (r.by == 0) {
    if (r.target < 0) failAt("a reference without xmi.idref, href or xmi.uuidref", r.pos);
    return r.target;
  }
  std::string_view id = refId(r);
  if (r.by == 2) {
    size_t cut = id.find('#');
    if (cut == std::string_view::npos) cut = id.find('|');
    std::string_view doc = cut == std::string_view::npos ? std::string_view() : id.substr(0, cut);
    if (cut == std::string_view::npos || (!doc.empty() && doc != document_)) {
      external = std::string(id);
      return -2;
    }
    id = id.substr(cut + 1);
  }
  int32_t at = r.by == 3 ? uuids_.find(id, [this](int32_t i) { return uuidOf(i); })
                         : ids_.find(id, [this](int32_t i) { return idOf(i); });
  if (at == IdTable::kNone) failAt("dangling reference '" + std::string(id) + "'", r.pos);
  return at;
}

bool ModelReader::ref(const StRef& r, Image& image) {
  std::string external;
  int t = target(r, external);
  if (t == -1) return false;
  const Feature& f = m_.features[r.feature];
  if (t == -2) {
    slotOf(m_, image.objects[r.object], r.feature).hrefs.push_back(external);
    return true;
  }
  if (r.named >= 0 && !m_.isA(image.objects[t].cls, r.named)) {
    failAt("element '" + image.objects[t].id + "' is no " + m_.classes[r.named].name, r.pos);
    return false;
  }
  if (f.derived) {
    warn("derived feature '" + f.name + "' given a value: ignored");
    return true;
  }
  return link(r.object, r.feature, t, r.pos, image);
}

// A containment cycle can only come from references into composite features.
bool ModelReader::cycles(const Image& image) {
  std::vector<uint8_t> state(image.objects.size(), 0);  // 0 unseen, 1 on the walk, 2 done
  std::vector<int> walk;
  for (size_t i = 0; i < image.objects.size(); ++i) {
    int o = int(i);
    walk.clear();
    while (o >= 0 && state[o] == 0) {
      state[o] = 1;
      walk.push_back(o);
      o = image.objects[o].container;
    }
    if (o >= 0 && state[o] == 1) {
      failAt("a containment cycle through element '" + image.objects[o].id + "'", objectPos_[o]);
      return false;
    }
    for (int w : walk) state[w] = 2;
  }
  return true;
}

bool ModelReader::resolve(Image& out) {
  if (failed_) return false;
  Image& image = image_;
  for (const StValue& v : values_)
    if (!value(v, image)) return false;
  for (const StRef& r : refs_)
    if (!ref(r, image)) return false;
  for (const StLink& l : links_) {
    const Association& a = m_.associations[l.assoc];
    for (size_t i = 0; i + 1 < l.ends.size(); i += 2) {
      std::string external;
      int ends[2];
      for (int k = 0; k < 2; ++k) {
        ends[k] = target(l.ends[i + k], external);
        if (ends[k] == -1) return false;
        if (ends[k] == -2) {
          failAt("a link of an association element into another document is not supported", l.ends[i + k].pos);
          return false;
        }
      }
      // Through the feature at end 0's object that holds end 1's objects.
      int from = ends[0], to = ends[1];
      int f = m_.featureForEnd(image.objects[from].cls, l.assoc, 1);
      if (f < 0) f = m_.featureForEnd(image.objects[to].cls, l.assoc, 0), std::swap(from, to);
      if (f < 0 || !m_.isA(image.objects[from].cls, m_.features[f].owner)) {
        failAt("a link of '" + a.name + "' between elements of the wrong classes", l.ends[i].pos);
        return false;
      }
      if (!link(from, f, to, l.ends[i].pos, image)) return false;
    }
  }
  if (!cycles(image)) return false;
  values_.clear();
  refs_.clear();
  links_.clear();
  refIds_.clear();
  linked_.clear();
  out = std::move(image_);
  return true;
}

}  // namespace xmi::models
