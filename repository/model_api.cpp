// The C functions of model extents (include/repository_extensions.h,
// "Models"): each takes the store's lock once and calls the operations of
// models.hpp.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "call.hpp"
#include "model_metamodel.hpp"
#include "models.hpp"
#include "repository_extensions.h"

using namespace repo;
namespace mo = repo::models;

namespace {

bool refuse(const char* fn, const std::string& why) {
  rejectText((std::string(fn) + ": " + why).c_str());
  return false;
}

const Metamodel* extentMetamodel(const char* fn, int extent) {
  const Metamodel* m = mo::metamodelOf(extent);
  if (!m) refuse(fn, "extent " + std::to_string(extent) + " is no model extent");
  return m;
}

// The class number of a Class handle of the extent's metamodel, or -1.
int classIn(const char* fn, const Metamodel& m, int cls) {
  int k = mo::classOfElement(m, cls);
  if (k < 0) refuse(fn, "cls " + std::to_string(cls) + " is no Class of the extent's metamodel");
  return k;
}

const FeatureInfo* featureIn(const char* fn, int extent, int feature) {
  const Metamodel* m = extentMetamodel(fn, extent);
  if (!m) return nullptr;
  if (feature < 0 || size_t(feature) >= m->features.size())
    return refuse(fn, "feature " + std::to_string(feature) + " is no feature of the extent's metamodel"), nullptr;
  return &m->features[size_t(feature)];
}

// A readable feature of a model object: the object, or nullptr.
const Object* readable(const char* fn, int object, int feature) {
  const Store& s = store();
  const Object* o = s.object(object);
  if (__builtin_expect(!o || o->extent >= 0, 0)) return mo::modelObject(fn, object);  // which notes why
  const Metamodel& m = s.metamodelOf(o);
  if (feature < 0 || size_t(feature) >= m.features.size() ||
      !m.isA(s.classOf(o), m.features[size_t(feature)].owner))
    return refuse(fn, "feature " + std::to_string(feature) + " is no feature of " +
                          m.classes[size_t(mo::classOf(o))].qualifiedName), nullptr;
  const FeatureInfo& fi = m.features[size_t(feature)];
  if (fi.flags & kModelDerived)
    return refuse(fn, std::string(m.classes[size_t(fi.owner)].qualifiedName) + "::" + fi.name +
                          " is derived: the repository cannot compute it"), nullptr;
  return o;
}

const FeatureInfo& infoOf(const Object* o, int f) { return store().metamodelOf(o).features[size_t(f)]; }

bool single(const char* fn, const Object* o, int f) {
  const FeatureInfo& fi = infoOf(o, f);
  if (fi.kind == FeatureKind::Attr || fi.single() || ((fi.flags & kModelClassifier) && fi.upper == 1)) return true;
  return refuse(fn, std::string(fi.name) + " is multi-valued: read it by size, objectAt and textAt");
}

bool kindIs(const char* fn, const Object* o, int f, std::initializer_list<int> kinds) {
  const FeatureInfo& fi = infoOf(o, f);
  for (int k : kinds)
    if (fi.valueKind == k) return true;
  return refuse(fn, std::string(fi.name) + " holds values of kind " + std::to_string(fi.valueKind) +
                        ", not of the kind this function answers");
}

}  // namespace

REPO_EXPORT int ModelRepository_instantiate(const int* packages, int count) {
  constexpr const char* fn = "ModelRepository_instantiate";
  WriteSection section;
  Store& s = store();
  if (!packages || count <= 0) return refuse(fn, "no package given"), 0;
  std::vector<int32_t> given(packages, packages + count);
  for (int32_t p : given) {
    if (!s.isA(p, K_Package)) return refuse(fn, "package " + std::to_string(p) + " names no Package"), 0;
    if (s.ref(s.object(p), F_ModelElement_container))
      return refuse(fn, "Package " + qualifiedName(p) + " is not an outermost package"), 0;
  }
  std::unique_ptr<Metamodel> made;
  if (!s.modelExtentOf(given)) {
    std::string why;
    made = buildMetamodel(s, given, why);
    if (!made) return refuse(fn, why), 0;
  }
  return s.addModelExtent(given, std::move(made));
}

REPO_EXPORT int ModelRepository_extentPackages(int extent, int* out, int capacity) {
  constexpr const char* fn = "ModelRepository_extentPackages";
  ReadSection section;
  const Metamodel* m = extentMetamodel(fn, extent);
  if (!m) return -1;
  for (int i = 0; i < capacity && size_t(i) < m->packages.size(); ++i) out[i] = m->packages[size_t(i)];
  return int(m->packages.size());
}

REPO_EXPORT int ModelRepository_classNamed(int extent, const char* qualifiedName) {
  constexpr const char* fn = "ModelRepository_classNamed";
  ReadSection section;
  const Metamodel* m = extentMetamodel(fn, extent);
  if (!m) return 0;
  int k = mo::classNamed(*m, qualifiedName);
  return k < 0 ? 0 : m->classes[size_t(k)].element;
}

REPO_EXPORT int ModelRepository_featureNamed(int extent, int cls, const char* name) {
  constexpr const char* fn = "ModelRepository_featureNamed";
  ReadSection section;
  const Metamodel* m = extentMetamodel(fn, extent);
  int k = m ? classIn(fn, *m, cls) : -1;
  if (k < 0) return -1;
  int f = mo::featureNamed(*m, k, name);
  if (f < 0)
    refuse(fn, std::string("'") + (name ? name : "NULL") + "' names no feature of " + m->classes[size_t(k)].qualifiedName);
  return f;
}

REPO_EXPORT int ModelRepository_featureOf(int extent, int cls, int element) {
  constexpr const char* fn = "ModelRepository_featureOf";
  ReadSection section;
  const Metamodel* m = extentMetamodel(fn, extent);
  int k = m ? classIn(fn, *m, cls) : -1;
  if (k < 0) return -1;
  int f = mo::featureOfElement(*m, k, element);
  if (f < 0)
    refuse(fn, "element " + std::to_string(element) + " is no feature of " + m->classes[size_t(k)].qualifiedName);
  return f;
}

REPO_EXPORT int ModelRepository_featureElement(int extent, int feature) {
  ReadSection section;
  const FeatureInfo* fi = featureIn("ModelRepository_featureElement", extent, feature);
  return fi ? fi->element : 0;
}

REPO_EXPORT int ModelRepository_featureKind(int extent, int feature) {
  ReadSection section;
  const FeatureInfo* fi = featureIn("ModelRepository_featureKind", extent, feature);
  return fi ? fi->valueKind : -1;
}

REPO_EXPORT int ModelRepository_featureFlags(int extent, int feature) {
  ReadSection section;
  const FeatureInfo* fi = featureIn("ModelRepository_featureFlags", extent, feature);
  return fi ? fi->flags : -1;
}

REPO_EXPORT int ModelRepository_featureLower(int extent, int feature) {
  ReadSection section;
  const FeatureInfo* fi = featureIn("ModelRepository_featureLower", extent, feature);
  return fi ? fi->lower : -1;
}

REPO_EXPORT int ModelRepository_featureUpper(int extent, int feature) {
  ReadSection section;
  const FeatureInfo* fi = featureIn("ModelRepository_featureUpper", extent, feature);
  return fi ? fi->upper : -1;
}

// ---- objects ----

REPO_EXPORT int ModelRepository_create(int extent, int cls) {
  constexpr const char* fn = "ModelRepository_create";
  WriteSection section;
  const Metamodel* m = extentMetamodel(fn, extent);
  int k = m ? classIn(fn, *m, cls) : -1;
  return k < 0 ? 0 : mo::create(fn, extent, k);
}

REPO_EXPORT int ModelRepository_classOf(int object) {
  ReadSection section;
  const Object* o = mo::modelObject("ModelRepository_classOf", object);
  return o ? store().metamodelOf(o).classes[size_t(mo::classOf(o))].element : 0;
}

REPO_EXPORT int ModelRepository_extentOf(int object) {
  ReadSection section;
  const Object* o = mo::modelObject("ModelRepository_extentOf", object);
  return o ? o->extent : 0;
}

REPO_EXPORT int ModelRepository_containerOf(int object) {
  ReadSection section;
  const Object* o = mo::modelObject("ModelRepository_containerOf", object);
  return o ? mo::containerOf(o) : 0;
}

REPO_EXPORT int ModelRepository_allOfClass(int extent, int cls, int includeSubclasses) {
  constexpr const char* fn = "ModelRepository_allOfClass";
  ReadSection section;
  const Metamodel* m = extentMetamodel(fn, extent);
  int k = m ? classIn(fn, *m, cls) : -1;
  if (k < 0) return 0;
  int32_t h = store().createCollection(0, CollectionKind::Set, mo::objectsOf(extent, k, includeSubclasses != 0), true);
  if (!h) rejectNoRoom(fn, tState.shortage);
  return h;
}

namespace {

// The find, under the lock the caller holds; 0 with `needsIndex` set when
// the attribute's value index in the extent is not made yet.
int findByValue(int extent, int cls, int feature, const char* text, bool& needsIndex) {
  constexpr const char* fn = "ModelRepository_findByValue";
  const Metamodel* m = extentMetamodel(fn, extent);
  int k = m ? classIn(fn, *m, cls) : -1;
  if (k < 0) return 0;
  if (feature < 0 || size_t(feature) >= m->features.size() || !m->isA(k, m->features[size_t(feature)].owner))
    return refuse(fn, "feature " + std::to_string(feature) + " is no feature of " + m->classes[size_t(k)].qualifiedName), 0;
  const FeatureInfo& fi = m->features[size_t(feature)];
  if (fi.valueKind == 7 || (fi.flags & (kModelDerived | kModelClassifier)))
    return refuse(fn, std::string(fi.name) + " is not a data feature held by each object"), 0;
  if (!text) return refuse(fn, "text is NULL"), 0;
  std::string held;
  int code = 0;
  if (!mo::heldForm(fn, *m, feature, text, held, code)) return 0;
  Store& s = store();
  std::vector<int32_t> found;
  Scalar q{fi.type};
  q.s = held.c_str();
  q.i = code;
  if (fi.kind == FeatureKind::Attr && Store::indexed(q)) {
    if (!s.valueIndexReady(feature, extent)) return needsIndex = true, 0;
    std::vector<int32_t> maybe;  // the value index: a superset, each checked
    s.candidates(feature, extent, q, maybe);
    for (int32_t h : maybe) {
      const Object* o = s.object(h);
      if (o->extent == extent && m->isA(s.classOf(o), k) && Store::equal(s.read(o, feature), q)) found.push_back(h);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  } else {
    for (int32_t h : mo::objectsOf(extent, k, true)) {
      const Object* o = s.object(h);
      if (fi.kind == FeatureKind::Attr) {
        if (Store::equal(s.read(o, feature), q)) found.push_back(h);
      } else {
        std::vector<std::string> values = mo::texts(o, feature);
        if (std::find(values.begin(), values.end(), held) != values.end()) found.push_back(h);
      }
    }
  }
  int32_t h = s.createCollection(0, CollectionKind::Set, std::move(found), true);
  if (!h) rejectNoRoom(fn, tState.shortage);
  return h;
}

}  // namespace

// The first find of an attribute in an extent makes its value index, under
// the exclusive lock; every find after it reads the index under the shared one.
REPO_EXPORT int ModelRepository_findByValue(int extent, int cls, int feature, const char* text) {
  bool needsIndex = false;
  {
    ReadSection section;
    int h = findByValue(extent, cls, feature, text, needsIndex);
    if (!needsIndex) return h;
  }
  IndexSection section;
  store().buildValueIndex(feature, extent);
  return findByValue(extent, cls, feature, text, needsIndex);
}

// ---- single values ----

REPO_EXPORT int ModelRepository_isSet(int object, int feature) {
  ReadSection section;
  const Object* o = readable("ModelRepository_isSet", object, feature);
  return o ? mo::isSet(o, feature) : 0;
}

REPO_EXPORT int ModelRepository_getInt(int object, int feature) {
  constexpr const char* fn = "ModelRepository_getInt";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !single(fn, o, feature) || !kindIs(fn, o, feature, {1, 2, 6})) return 0;
  const FeatureInfo& fi = infoOf(o, feature);
  if (fi.valueKind == 2) return int(std::strtol(mo::text(o, feature).c_str(), nullptr, 10));
  int code = 0;  // booleans: 1 false, 2 true; enumerations: 1 + the literal's index; 0 none
  if (fi.flags & kModelClassifier) {  // held as text by the extent: its code read from it
    std::string held;
    if (mo::isSet(o, feature)) mo::heldForm(fn, store().metamodelOf(o), feature, mo::text(o, feature).c_str(), held, code);
  } else {
    code = store().read(o, feature).i;
  }
  return fi.valueKind == 1 ? code == 2 : code > 0 ? code - 1 : 0;
}

REPO_EXPORT int64_t ModelRepository_getLong(int object, int feature) {
  constexpr const char* fn = "ModelRepository_getLong";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !single(fn, o, feature) || !kindIs(fn, o, feature, {2, 3})) return 0;
  return std::strtoll(mo::text(o, feature).c_str(), nullptr, 10);
}

REPO_EXPORT double ModelRepository_getDouble(int object, int feature) {
  constexpr const char* fn = "ModelRepository_getDouble";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !single(fn, o, feature) || !kindIs(fn, o, feature, {2, 3, 4})) return 0;
  return std::strtod(mo::text(o, feature).c_str(), nullptr);
}

REPO_EXPORT char* ModelRepository_getText(int object, int feature) {
  constexpr const char* fn = "ModelRepository_getText";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !single(fn, o, feature)) return nullptr;
  if (infoOf(o, feature).valueKind == 7) {
    int32_t t = store().ref(o, feature);
    return t ? copyText(std::to_string(t).c_str()) : nullptr;
  }
  if (!mo::isSet(o, feature)) return nullptr;
  return copyText(mo::text(o, feature).c_str());
}

REPO_EXPORT int ModelRepository_getObject(int object, int feature) {
  constexpr const char* fn = "ModelRepository_getObject";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !single(fn, o, feature) || !kindIs(fn, o, feature, {7})) return 0;
  int32_t t = store().ref(o, feature);
  return store().object(t) ? t : 0;  // a class-typed attribute may name a deleted object
}


namespace {

// The text that sets a number or code into feature f of a model object,
// by the feature's kind; false, with the reason noted, when the kind takes
// no such value.
bool textOfNumber(const char* fn, int object, int feature, long long i, double d, bool real, std::string& out) {
  const Object* o = readable(fn, object, feature);
  if (!o) return false;
  const FeatureInfo& fi = infoOf(o, feature);
  switch (fi.valueKind) {
    case 1: out = i ? "true" : "false"; return !real || refuse(fn, std::string(fi.name) + " is a boolean");
    case 2: case 3: out = std::to_string(i); return !real || refuse(fn, std::string(fi.name) + " holds whole numbers");
    case 4: {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, real ? d : double(i));
      out.assign(buf, r.ptr);
      return true;
    }
    case 6: {
      const std::vector<std::string>& literals = store().metamodelOf(o).enumerations[size_t(fi.enumeration)].literals;
      if (real || i < 0 || size_t(i) >= literals.size())
        return refuse(fn, std::to_string(i) + " is no code of " + fi.name + " (0.." + std::to_string(literals.size() - 1) + ")");
      out = literals[size_t(i)];
      return true;
    }
    default: return refuse(fn, std::string(fi.name) + " holds no numbers");
  }
}

}  // namespace

REPO_EXPORT int ModelRepository_setInt(int object, int feature, int value) {
  constexpr const char* fn = "ModelRepository_setInt";
  WriteSection section;
  std::string text;
  return textOfNumber(fn, object, feature, value, 0, false, text) && mo::setText(fn, object, feature, text.c_str());
}

REPO_EXPORT int ModelRepository_setLong(int object, int feature, int64_t value) {
  constexpr const char* fn = "ModelRepository_setLong";
  WriteSection section;
  std::string text;
  return textOfNumber(fn, object, feature, value, 0, false, text) && mo::setText(fn, object, feature, text.c_str());
}

REPO_EXPORT int ModelRepository_setDouble(int object, int feature, double value) {
  constexpr const char* fn = "ModelRepository_setDouble";
  WriteSection section;
  std::string text;
  return textOfNumber(fn, object, feature, 0, value, true, text) && mo::setText(fn, object, feature, text.c_str());
}

REPO_EXPORT int ModelRepository_setText(int object, int feature, const char* text) {
  constexpr const char* fn = "ModelRepository_setText";
  WriteSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !single(fn, o, feature)) return 0;
  return mo::setText(fn, object, feature, text);
}

REPO_EXPORT int ModelRepository_setObject(int object, int feature, int value) {
  WriteSection section;
  return mo::setObject("ModelRepository_setObject", object, feature, value);
}

REPO_EXPORT int ModelRepository_unset(int object, int feature) {
  WriteSection section;
  return mo::unset("ModelRepository_unset", object, feature);
}

// ---- multi-valued features ----

REPO_EXPORT int ModelRepository_values(int object, int feature) {
  constexpr const char* fn = "ModelRepository_values";
  {
    ReadSection section;
    const Object* o = readable(fn, object, feature);
    if (!o) return 0;
    const FeatureInfo& fi = infoOf(o, feature);
    if (fi.valueKind != 7 || fi.single())
      return refuse(fn, std::string(fi.name) + (fi.single() ? " is single-valued" : " holds data values: read them by size and textAt")), 0;
    if (const Collection* c = store().featureCollection(o, feature)) return c->handle;
  }
  // Its first reading: the collection is made once, under the writer's lock.
  WriteSection section;
  Store& s = store();
  Object* o = const_cast<Object*>(readable(fn, object, feature));
  if (!o) return 0;
  if (!s.featureCollection(o, feature))
    if (const char* why = s.roomForCollections(1)) return rejectNoRoom(fn, why), 0;
  return s.ensureFeatureCollection(object, o, feature)->handle;
}

REPO_EXPORT int ModelRepository_size(int object, int feature) {
  ReadSection section;
  const Object* o = readable("ModelRepository_size", object, feature);
  if (!o) return 0;
  const FeatureInfo& fi = infoOf(o, feature);
  if (fi.kind == FeatureKind::Strings) return int(mo::texts(o, feature).size());
  if (fi.valueKind == 7) return int(mo::targets(o, feature).size());
  return mo::isSet(o, feature);
}

REPO_EXPORT int ModelRepository_objectAt(int object, int feature, int index) {
  constexpr const char* fn = "ModelRepository_objectAt";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o || !kindIs(fn, o, feature, {7})) return 0;
  std::vector<int32_t> all = mo::targets(o, feature);
  if (index < 0 || size_t(index) >= all.size()) return refuse(fn, "index " + std::to_string(index) + " is out of range"), 0;
  return all[size_t(index)];
}

REPO_EXPORT char* ModelRepository_textAt(int object, int feature, int index) {
  constexpr const char* fn = "ModelRepository_textAt";
  ReadSection section;
  const Object* o = readable(fn, object, feature);
  if (!o) return nullptr;
  if (infoOf(o, feature).kind != FeatureKind::Strings)
    return refuse(fn, std::string(infoOf(o, feature).name) + " is not a multi-valued data feature"), nullptr;
  std::vector<std::string> all = mo::texts(o, feature);
  if (index < 0 || size_t(index) >= all.size()) return refuse(fn, "index " + std::to_string(index) + " is out of range"), nullptr;
  return copyText(all[size_t(index)].c_str());
}

REPO_EXPORT int ModelRepository_addObject(int object, int feature, int value, int location) {
  WriteSection section;
  return mo::addObject("ModelRepository_addObject", object, feature, value, location);
}

REPO_EXPORT int ModelRepository_addText(int object, int feature, const char* text, int location) {
  constexpr const char* fn = "ModelRepository_addText";
  WriteSection section;
  const Object* o = readable(fn, object, feature);
  if (!o) return 0;
  if (infoOf(o, feature).kind != FeatureKind::Strings || !(infoOf(o, feature).flags & kModelMulti))
    return refuse(fn, std::string(infoOf(o, feature).name) + " is not a multi-valued data feature"), 0;
  return mo::setText(fn, object, feature, text, location);
}

REPO_EXPORT int ModelRepository_removeObject(int object, int feature, int value) {
  WriteSection section;
  return mo::removeObject("ModelRepository_removeObject", object, feature, value);
}

REPO_EXPORT int ModelRepository_removeText(int object, int feature, const char* text) {
  WriteSection section;
  return mo::removeText("ModelRepository_removeText", object, feature, text);
}

REPO_EXPORT int ModelRepository_collectionItems(int collection, int* out, int capacity) {
  ReadSection section;
  const Collection* c = store().collection(collection);
  if (!c) return refuse("ModelRepository_collectionItems", "collection " + std::to_string(collection) + " names no collection"), -1;
  for (int i = 0; i < capacity && size_t(i) < c->items.size(); ++i) out[i] = c->items[size_t(i)];
  return int(c->items.size());
}

// ---- links by association ----

namespace {

// The feature of the association's first end's object toward the second, or -1.
int associationFeature(const char* fn, int association, int first) {
  const Object* o = mo::modelObject(fn, first);
  if (!o) return -1;
  const Metamodel& m = store().metamodelOf(o);
  auto it = m.associationFeature.find(association);
  if (it == m.associationFeature.end())
    return refuse(fn, "association " + std::to_string(association) + " is no Association of the metamodel of extent " +
                          std::to_string(o->extent)), -1;
  return it->second;
}

}  // namespace

REPO_EXPORT int ModelRepository_link(int association, int first, int second) {
  constexpr const char* fn = "ModelRepository_link";
  WriteSection section;
  int f = associationFeature(fn, association, first);
  return f >= 0 && mo::addObject(fn, first, f, second, -1);
}

REPO_EXPORT int ModelRepository_unlink(int association, int first, int second) {
  constexpr const char* fn = "ModelRepository_unlink";
  WriteSection section;
  int f = associationFeature(fn, association, first);
  return f >= 0 && mo::removeObject(fn, first, f, second);
}

// ---- creation with values ----

namespace {

// The record space held by this thread for a whole creation, under the
// exclusive lock (as a bulk creation holds it): the object's record and
// those of its feature collections then take no lock each.
class RecordsHeld {
 public:
  RecordsHeld() { store().handles.holdRecords(true); }
  ~RecordsHeld() { store().handles.holdRecords(false); }
  RecordsHeld(const RecordsHeld&) = delete;
  RecordsHeld& operator=(const RecordsHeld&) = delete;
};

}  // namespace

REPO_EXPORT int ModelRepository_createWith(int extent, int cls, int count, const int* features,
                                           const char* const* texts) {
  constexpr const char* fn = "ModelRepository_createWith";
  WriteSection section;
  const RecordsHeld records;
  Store& s = store();
  const Metamodel* m = extentMetamodel(fn, extent);
  int k = m ? classIn(fn, *m, cls) : -1;
  if (k < 0) return 0;
  if (count < 0 || (count > 0 && (!features || !texts))) return refuse(fn, "no features or texts given"), 0;
  int32_t h = mo::create(fn, extent, k);
  if (!h) return 0;
  for (int i = 0; i < count; ++i) {
    const int f = features[i];
    bool done;
    if (f >= 0 && size_t(f) < m->features.size() && m->features[size_t(f)].valueKind == 7) {
      // the handle's digits alone (from_chars: no locale, no spaces, no overflow)
      int32_t target = 0;
      const char* end = texts[i] ? texts[i] + std::strlen(texts[i]) : nullptr;
      const auto read = texts[i] ? std::from_chars(texts[i], end, target) : std::from_chars_result{};
      if (!texts[i] || read.ec != std::errc() || read.ptr != end || read.ptr == texts[i])
        done = refuse(fn, "the value of an object feature is a handle in decimal");
      else if (m->features[size_t(f)].single()) done = mo::setObject(fn, h, f, target, true);
      else done = mo::addObject(fn, h, f, target, -1, true);
    } else {
      done = mo::setText(fn, h, f, texts[i], -1, true);
    }
    if (!done) {  // nothing is made: the object goes, with the links it took
      s.remove({h});
      return 0;
    }
  }
  return h;
}

// ---- checks ----

REPO_EXPORT int ModelRepository_verifyModel(int extent) {
  constexpr const char* fn = "ModelRepository_verifyModel";
  WriteSection section;
  Store& s = store();
  if (!extentMetamodel(fn, extent)) return 0;
  std::vector<int32_t> records;
  for (const std::string& v : mo::verify(extent)) {
    int32_t h = s.createObject(K_ViolationType, 0);  // MOF records: in MOF extent 0
    if (!h) return rejectNoRoom(fn, tState.shortage), 0;
    Object* o = s.object(h);
    Scalar text{VType::STRING};
    text.s = "model";
    s.write(h, o, F_ViolationType_errorKind, text);
    text.s = v.c_str();
    s.write(h, o, F_ViolationType_errorDescription, text);
    records.push_back(h);
  }
  int32_t list = s.createCollection(K_ViolationType, CollectionKind::List, std::move(records));
  if (!list) rejectNoRoom(fn, tState.shortage);
  return list;
}
