// The operations of model extents (models.hpp): objects of a metamodel's
// classes, their values and links, in the one store.
#include "models.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "call.hpp"
#include "model_metamodel.hpp"

namespace repo {
namespace models {
namespace {

constexpr uint8_t kBoolean = 1, kInteger = 2, kLong = 3, kDouble = 4, kEnum = 6, kObject = 7;

Store& S() { return store(); }

const Metamodel& mmOf(const Object* o) { return S().metamodelOf(o); }
const FeatureInfo& featureOf(const Object* o, int f) { return mmOf(o).features[size_t(f)]; }
const char* className(const Object* o) { return mmOf(o).classes[size_t(S().classOf(o))].qualifiedName; }

// "Core::ModelElement::name": the feature by its owner's qualified name.
std::string featureName(const Metamodel& m, int f) {
  const FeatureInfo& fi = m.features[size_t(f)];
  return std::string(m.classes[size_t(fi.owner)].qualifiedName) + "::" + fi.name;
}
std::string featureName(const Object* o, int f) { return featureName(mmOf(o), f); }

bool refuse(const char* fn, const std::string& why) {
  rejectText((std::string(fn) + ": " + why).c_str());
  return false;
}

// The object h of a model extent, when f is one of its class's features
// that the repository can answer.
Object* objectWith(const char* fn, int32_t h, int f) {
  Object* o = const_cast<Object*>(modelObject(fn, h));
  if (!o) return nullptr;
  const Metamodel& m = mmOf(o);
  if (f < 0 || size_t(f) >= m.features.size() || !m.isA(S().classOf(o), m.features[size_t(f)].owner)) {
    refuse(fn, "feature " + std::to_string(f) + " is no feature of " + className(o));
    return nullptr;
  }
  const FeatureInfo& fi = m.features[size_t(f)];
  if (fi.flags & kModelDerived) {
    refuse(fn, featureName(o, f) + " is derived: the repository cannot compute it");
    return nullptr;
  }
  if ((fi.flags & kModelClassifier) && fi.valueKind == kObject) {
    refuse(fn, featureName(o, f) + " is a classifier-level object value: the repository does not hold those");
    return nullptr;
  }
  return o;
}

Object* changeable(const char* fn, int32_t h, int f, bool creating) {
  Object* o = objectWith(fn, h, f);
  if (o && !creating && !(featureOf(o, f).flags & kModelChangeable)) {
    refuse(fn, featureName(o, f) + " is not changeable: it is set when the object is made");
    return nullptr;
  }
  return o;
}

std::string shortest(double d) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// A data value read from text, in the form it is held: a text, or a code
// (booleans and enumerations: 0 none, then 1 + the literal's index).
struct Parsed {
  std::string text;
  int code = 0;
};

const char* kindName(uint8_t kind) {
  switch (kind) {
    case kBoolean: return "a boolean";
    case kInteger: return "an integer";
    case kLong: return "a long";
    case kDouble: return "a real";
    case kEnum: return "an enumeration literal";
    case kObject: return "an object";
    default: return "a string";
  }
}

bool parse(const char* fn, const Metamodel& m, int f, const char* text, Parsed& out) {
  const FeatureInfo& fi = m.features[size_t(f)];
  auto wrong = [&]() {
    return refuse(fn, "'" + std::string(text) + "' is not " + kindName(fi.valueKind) + " for " + featureName(m, f));
  };
  switch (fi.valueKind) {
    case kBoolean:
      if (std::strcmp(text, "true") == 0) out.code = 2;
      else if (std::strcmp(text, "false") == 0) out.code = 1;
      else return wrong();
      out.text = text;
      return true;
    case kInteger:
    case kLong: {
      if (std::strcmp(text, "*") == 0) text = "-1";  // unlimited
      errno = 0;
      char* end = nullptr;
      long long v = std::strtoll(text, &end, 10);
      if (errno || end == text || *end || (fi.valueKind == kInteger && (v < INT32_MIN || v > INT32_MAX))) return wrong();
      out.text = std::to_string(v);
      return true;
    }
    case kDouble: {
      char* end = nullptr;
      double d = std::strtod(text, &end);
      if (end == text || *end) return wrong();
      out.text = shortest(d);
      return true;
    }
    case kEnum: {
      const std::vector<std::string>& literals = m.enumerations[size_t(fi.enumeration)].literals;
      const size_t n = std::strlen(text);
      int found = -1;
      for (size_t i = 0; i < literals.size() && found < 0; ++i)
        if (literals[i] == text) found = int(i);
      for (size_t i = 0; i < literals.size() && found < 0; ++i) {  // without the literal's prefix ("vk_")
        const std::string& l = literals[i];
        if (n && l.size() > n && l.compare(l.size() - n, n, text) == 0 && l[l.size() - n - 1] == '_') found = int(i);
      }
      if (found < 0) return wrong();
      out.code = found + 1;
      out.text = literals[size_t(found)];
      return true;
    }
    case kObject:
      return refuse(fn, featureName(m, f) + " holds objects: give a handle, not a text");
    default:
      out.text = text;
      return true;
  }
}

// The list of texts of a multi-valued data feature: the object's own, or
// for a classifier-level attribute the one its extent holds; nullptr when
// the object has none yet and `create` is false.
std::vector<std::string>* textsOf(Object* o, int f, bool create) {
  if (featureOf(o, f).flags & kModelClassifier) return &S().classifierValues(o->extent, f);
  return S().strings(o, f, create);
}

// The text of a held single data value, "" for none.
std::string heldText(const Object* o, int f) {
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.flags & kModelClassifier) {
    const std::vector<std::string>* held = textsOf(const_cast<Object*>(o), f, false);
    return held->empty() ? "" : held->front();
  }
  Scalar v = S().read(o, f);
  if (fi.type == VType::STRING) return v.s ? v.s : "";
  if (v.i == 0) return "";
  if (fi.valueKind == kBoolean) return v.i == 2 ? "true" : "false";
  return mmOf(o).enumerations[size_t(fi.enumeration)].literals[size_t(v.i - 1)];
}

bool full(const FeatureInfo& fi, size_t size) { return fi.upper >= 0 && size >= size_t(fi.upper); }

size_t sizeAt(const Object* o, int f) {
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.kind == FeatureKind::Strings) {
    const std::vector<std::string>* m = textsOf(const_cast<Object*>(o), f, false);
    return m ? m->size() : 0;
  }
  if (fi.kind == FeatureKind::Attr) {  // a single data value: set or not
    Scalar v = S().read(o, f);
    return (fi.type == VType::STRING ? v.s != nullptr : v.i != 0) ? 1 : 0;
  }
  if (fi.opposite < 0) return targets(o, f).size();  // a class-typed attribute: only objects that live
  if (fi.single()) return S().ref(o, f) ? 1 : 0;
  const Collection* c = S().featureCollection(o, f);
  return c ? c->items.size() : 0;
}

// Why value cannot be linked at f of h (an object of o's class), or nullptr.
bool linkable(const char* fn, int32_t h, const Object* o, int f, int32_t value) {
  Store& s = S();
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.valueKind != kObject) return refuse(fn, featureName(o, f) + " holds " + kindName(fi.valueKind) + ", not objects");
  const Object* ov = s.object(value);
  if (!ov || ov->extent != o->extent)  // the store's checks below are for objects of one metamodel
    return refuse(fn, "object " + std::to_string(value) + (ov ? " is not an object of extent " + std::to_string(o->extent)
                                                              : std::string(" names no object")));
  if (!mmOf(o).isA(s.classOf(ov), fi.target))
    return refuse(fn, "object " + std::to_string(value) + " is a " + className(ov) + ", not a " +
                          mmOf(o).classes[size_t(fi.target)].qualifiedName + " for " + featureName(o, f));
  if (const char* why = s.linkRefusal(h, f, value))
    return refuse(fn, "object " + std::to_string(value) + " " + why + " (" + featureName(o, f) + ")");
  if (fi.opposite >= 0) {
    const FeatureInfo& other = featureOf(ov, fi.opposite);
    // the other end's size asked only when it is bounded (most ends are not)
    if (!other.single() && other.upper >= 0 && full(other, sizeAt(ov, fi.opposite)) && !s.linkedTo(h, o, f, value))
      return refuse(fn, "object " + std::to_string(value) + " holds " + std::to_string(other.upper) + " " +
                            other.name + " already, its upper bound");
  }
  return true;
}

}  // namespace

bool heldForm(const char* fn, const Metamodel& m, int f, const char* text, std::string& held, int& code) {
  Parsed p;
  if (!parse(fn, m, f, text, p)) return false;
  held = p.text;
  code = p.code;
  return true;
}

// ---- the metamodel of an extent ----

const Metamodel* metamodelOf(int32_t extent) { return S().modelMetamodel(extent); }

int classNamed(const Metamodel& m, const char* qualifiedName) {
  if (!qualifiedName) return -1;
  for (size_t k = 0; k < m.classes.size(); ++k)
    if (std::strcmp(m.classes[k].qualifiedName, qualifiedName) == 0) return int(k);
  const size_t n = std::strlen(qualifiedName);
  for (size_t k = 0; k < m.classes.size(); ++k) {  // without the outermost package
    const char* q = m.classes[k].qualifiedName;
    const char* rest = std::strstr(q, "::");
    if (rest && std::strlen(rest + 2) == n && std::strcmp(rest + 2, qualifiedName) == 0) return int(k);
  }
  return -1;
}

int classOfElement(const Metamodel& m, int32_t element) {
  auto it = m.classOfElement.find(element);
  return it == m.classOfElement.end() ? -1 : it->second;
}

int featureNamed(const Metamodel& m, int cls, const char* name) { return m.featureNamed(cls, name); }

int featureOfElement(const Metamodel& m, int cls, int32_t element) {
  if (cls < 0 || size_t(cls) >= m.classes.size()) return -1;
  auto it = m.featureOfElement.find(featureKey(cls, element));
  return it == m.featureOfElement.end() ? -1 : it->second;
}

// ---- objects ----

int32_t create(const char* fn, int32_t extent, int cls, bool reading) {
  const Metamodel* m = metamodelOf(extent);
  if (!m) return refuse(fn, "extent " + std::to_string(extent) + " is no model extent"), 0;
  if (cls < 0 || size_t(cls) >= m->classes.size())
    return refuse(fn, "class " + std::to_string(cls) + " is no class of extent " + std::to_string(extent)), 0;
  if (m->classes[size_t(cls)].abstract && !reading)
    return refuse(fn, std::string("Class ") + m->classes[size_t(cls)].qualifiedName + " is abstract"), 0;
  int32_t h = S().createObject(cls, extent);
  if (!h) rejectNoRoom(fn, tState.shortage);
  return h;
}

const Object* modelObject(const char* fn, int32_t h) {
  const Object* o = S().object(h);
  if (o && o->extent < 0) return o;
  if (!o) refuse(fn, "h " + std::to_string(h) + (S().collection(h) ? " is a collection, not an object" : " names no object"));
  else refuse(fn, "h " + std::to_string(h) + " is an element of the MOF Model, not a model object");
  return nullptr;
}

int classOf(const Object* o) { return S().classOf(o); }

int32_t containerOf(const Object* o) { return S().modelContainer(o); }

std::vector<int32_t> objects(int32_t extent) {
  std::vector<int32_t> all = S().instancesIn(extent);
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<int32_t> objectsOf(int32_t extent, int cls, bool subclasses) {
  std::vector<int32_t> all = S().instancesOf(extent, cls, subclasses);
  std::sort(all.begin(), all.end());
  return all;
}

// ---- values ----

bool isSet(const Object* o, int f) {
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.kind == FeatureKind::Attr) {
    Scalar v = S().read(o, f);
    return fi.type == VType::STRING ? v.s != nullptr : v.i != 0;
  }
  return sizeAt(o, f) != 0;
}

std::string text(const Object* o, int f) { return heldText(o, f); }

std::vector<std::string> texts(const Object* o, int f) {
  const std::vector<std::string>* m = textsOf(const_cast<Object*>(o), f, false);
  return m ? *m : std::vector<std::string>{};
}

std::vector<int32_t> targets(const Object* o, int f) {
  std::vector<int32_t> all = S().linked(o, f);
  if (featureOf(o, f).opposite < 0)  // a class-typed attribute keeps the handle of an object deleted since: it names nothing
    all.erase(std::remove_if(all.begin(), all.end(), [](int32_t t) { return !S().object(t); }), all.end());
  return all;
}

bool setText(const char* fn, int32_t h, int f, const char* text, int location, bool creating) {
  Object* o = changeable(fn, h, f, creating);
  if (!o) return false;
  Store& s = S();
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.valueKind == kObject) return refuse(fn, featureName(o, f) + " holds objects: give a handle, not a text");
  if ((fi.flags & kModelClassifier) && fi.upper == 1) {  // the class's one value, replaced
    Parsed p;
    if (text && !parse(fn, mmOf(o), f, text, p)) return false;
    std::vector<std::string>& held = *textsOf(o, f, true);
    held.clear();
    if (text) held.push_back(p.text);
    s.touch(h);
    return true;
  }
  if (fi.kind == FeatureKind::Strings) {
    if (!text) return refuse(fn, "a value of " + featureName(o, f) + " cannot be NULL");
    Parsed p;
    if (!parse(fn, mmOf(o), f, text, p)) return false;
    std::vector<std::string>* held = textsOf(o, f, false);
    if (held && full(fi, held->size()))
      return refuse(fn, featureName(o, f) + " holds " + std::to_string(fi.upper) + " values already, its upper bound");
    if (held && (fi.flags & kModelUnique) && std::find(held->begin(), held->end(), p.text) != held->end())
      return refuse(fn, "'" + p.text + "' is a value of " + featureName(o, f) + " already, whose values are unique");
    held = textsOf(o, f, true);
    s.touch(h);
    if (location < 0 || size_t(location) >= held->size()) held->push_back(p.text);
    else held->insert(held->begin() + location, p.text);
    return true;
  }
  Scalar v{fi.type};
  Parsed p;
  if (text && !parse(fn, mmOf(o), f, text, p)) return false;
  if (fi.type == VType::STRING) v.s = text ? p.text.c_str() : nullptr;
  else v.i = p.code;
  s.write(h, o, f, v);
  return true;
}

bool setObject(const char* fn, int32_t h, int f, int32_t value, bool creating) {
  Object* o = changeable(fn, h, f, creating);
  if (!o) return false;
  Store& s = S();
  const FeatureInfo& fi = featureOf(o, f);
  if (!fi.single()) return refuse(fn, featureName(o, f) + " is multi-valued: add or remove its values");
  if (value == 0) {
    if (fi.opposite >= 0) s.flush(h, f);
    else s.setRefRaw(h, o, f, 0, false);
    return true;
  }
  if (!linkable(fn, h, o, f, value)) return false;
  if (fi.opposite >= 0) s.link(h, f, value, -1);
  else s.setRefRaw(h, o, f, value, true);
  return true;
}

bool addObject(const char* fn, int32_t h, int f, int32_t value, int location, bool creating) {
  Object* o = changeable(fn, h, f, creating);
  if (!o) return false;
  Store& s = S();
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.single()) {
    if (s.ref(o, f) && s.ref(o, f) != value)
      return refuse(fn, featureName(o, f) + " holds an object already, its upper bound");
    return setObject(fn, h, f, value, creating);
  }
  if (!linkable(fn, h, o, f, value)) return false;
  if (s.linkedTo(h, o, f, value))
    return refuse(fn, "object " + std::to_string(value) + " is a value of " + featureName(o, f) + " already");
  if (full(fi, sizeAt(o, f)))
    return refuse(fn, featureName(o, f) + " holds " + std::to_string(fi.upper) + " objects already, its upper bound");
  s.link(h, f, value, location);
  return true;
}

bool removeObject(const char* fn, int32_t h, int f, int32_t value) {
  Object* o = changeable(fn, h, f, false);
  if (!o) return false;
  Store& s = S();
  const FeatureInfo& fi = featureOf(o, f);
  if (fi.valueKind != kObject) return refuse(fn, featureName(o, f) + " holds no objects");
  bool there = fi.single() ? value != 0 && s.ref(o, f) == value : s.linkedTo(h, o, f, value);
  if (!there) return refuse(fn, "object " + std::to_string(value) + " is not a value of " + featureName(o, f));
  if (fi.opposite >= 0) s.unlink(h, f, value);
  else if (fi.single()) s.setRefRaw(h, o, f, 0, false);
  else s.unlink(h, f, value);
  return true;
}

bool removeText(const char* fn, int32_t h, int f, const char* text) {
  Object* o = changeable(fn, h, f, false);
  if (!o) return false;
  if (featureOf(o, f).kind != FeatureKind::Strings)
    return refuse(fn, featureName(o, f) + " is not a multi-valued data feature");
  Parsed p;
  if (!text || !parse(fn, mmOf(o), f, text, p)) return text ? false : refuse(fn, "a NULL value is never held");
  std::vector<std::string>* held = textsOf(o, f, false);
  auto it = held ? std::find(held->begin(), held->end(), p.text) : std::vector<std::string>::iterator();
  if (!held || it == held->end()) return refuse(fn, "'" + p.text + "' is not a value of " + featureName(o, f));
  S().touch(h);
  held->erase(it);
  return true;
}

bool unset(const char* fn, int32_t h, int f) {
  Object* o = changeable(fn, h, f, false);
  if (!o) return false;
  Store& s = S();
  const FeatureInfo& fi = featureOf(o, f);
  switch (fi.kind) {
    case FeatureKind::Attr: {
      Scalar v{fi.type};
      s.write(h, o, f, v);
      return true;
    }
    case FeatureKind::Strings:
      if (std::vector<std::string>* held = textsOf(o, f, false)) {
        s.touch(h);
        held->clear();
      }
      return true;
    default:
      if (fi.single() && fi.opposite < 0) s.setRefRaw(h, o, f, 0, false);
      else s.flush(h, f);
      return true;
  }
}

// ---- a whole document ----

void ModelRead::undo() {
  S().remove(made_);
  made_.clear();
}

// ---- checks ----

std::vector<std::string> verify(int32_t extent) {
  std::vector<std::string> found;
  const Metamodel* m = metamodelOf(extent);
  if (!m) return found;
  for (int32_t h : objects(extent)) {
    const Object* o = S().object(h);
    const ClassInfo& c = m->classes[size_t(S().classOf(o))];
    const std::string who = std::string(c.qualifiedName) + " " + std::to_string(h);
    int containers = 0;
    for (int f : c.features) {
      const FeatureInfo& fi = m->features[size_t(f)];
      if (fi.flags & (kModelDerived | kModelClassifier)) continue;
      const size_t n = sizeAt(o, f);
      if ((fi.flags & kModelContainer) && n) ++containers;
      const std::string what = std::string(m->classes[size_t(fi.owner)].qualifiedName) + "::" + fi.name;
      if (n < size_t(std::max(fi.lower, 0))) {
        if (n == 0 && fi.valueKind == kEnum)
          found.push_back(who + ": " + what + " holds no literal; it is required, and no default is filled in");
        else if (n == 0)
          found.push_back(who + ": " + what + " is required and holds no value");
        else
          found.push_back(who + ": " + what + " holds " + std::to_string(n) + " values, fewer than its lower bound " +
                          std::to_string(fi.lower));
      }
      if (fi.upper >= 0 && n > size_t(fi.upper))
        found.push_back(who + ": " + what + " holds " + std::to_string(n) + " values, more than its upper bound " +
                        std::to_string(fi.upper));
    }
    if (containers > 1) found.push_back(who + ": has " + std::to_string(containers) + " containers, not one");
  }
  return found;
}

}  // namespace models
}  // namespace repo
