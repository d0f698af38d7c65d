// Verifying a metamodel: the well-formedness rules of the MOF Model that a
// metamodel author runs into, checked on one element, on an element and
// everything it contains, or on a whole extent.  The answer is a new list of
// new ViolationType records, the caller's.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "call.hpp"
#include "queries.hpp"
#include "repository_extensions.h"

namespace repo {
namespace {

constexpr int kComposite = 2;   // AggregationKind composite
constexpr int kUnbounded = -1;  // an upper bound of -1

struct Violation {
  const char* kind;
  std::string description;
  int32_t element;
};

// Collects the violations of the elements it is given, reading the store
// directly.  The caller holds the store's lock.
class Checker {
 public:
  explicit Checker(const Store& s) : s_(s) {}

  void check(int32_t h) {
    const Object* o = s_.object(h);
    const int cls = o->cls;
    checkName(h, o);
    if (isA(cls, K_Namespace)) checkContents(h, o);
    if (isA(cls, K_GeneralizableElement)) {
      const std::vector<int32_t> supers = ancestors(h);
      checkSupertypes(h, o, supers);
      checkInherited(h, o, supers);
    }
    if (isA(cls, K_Association)) checkAssociation(h, o);
    if (isA(cls, K_TypedElement)) checkType(h, o);
    if (isA(cls, K_Reference)) checkReference(h, o);
    if (isA(cls, K_StructuralFeature)) checkMultiplicity(h, o, F_StructuralFeature_multiplicity);
    if (isA(cls, K_AssociationEnd)) checkMultiplicity(h, o, F_AssociationEnd_multiplicity);
    if (isA(cls, K_Parameter)) checkMultiplicity(h, o, F_Parameter_multiplicity);
  }

  // h and everything it contains, each once, in containment order.
  void checkDeep(int32_t h) {
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> todo{h};
    while (!todo.empty()) {
      int32_t e = todo.back();
      todo.pop_back();
      if (!seen.insert(e).second) continue;  // the store refuses containment cycles; never loop on one
      check(e);
      const Object* o = s_.object(e);
      if (!isA(o->cls, K_Namespace)) continue;
      const Collection* contents = s_.featureCollection(o, F_Namespace_contents);
      if (contents) todo.insert(todo.end(), contents->items.rbegin(), contents->items.rend());
    }
  }

  std::vector<Violation> found;

 private:
  bool isA(int cls, int target) const { return s_.mm.isA(cls, target); }
  const char* className(int32_t h) const { return s_.mm.classes[s_.object(h)->cls].name; }
  const char* nameOf(const Object* o) const { return s_.read(o, F_ModelElement_name).s; }
  static bool named(const char* name) { return name && *name; }

  // "Class Core::Element", or "unnamed Attribute 42 in Core::Element".
  std::string label(int32_t h) const {
    const Object* o = s_.object(h);
    std::string kind = className(h);
    if (named(nameOf(o))) return kind + " " + qualifiedName(h);
    std::string text = "unnamed " + kind + " " + std::to_string(h);
    if (int32_t container = s_.ref(o, F_ModelElement_container)) text += " in " + qualifiedName(container);
    return text;
  }

  void add(const char* kind, int32_t element, std::string description) {
    found.push_back({kind, std::move(description), element});
  }

  // The elements of a multi-valued feature, as held: nothing changes the
  // model while the check runs.
  const HandleVector& items(const Object* o, int f) const {
    static const HandleVector none{};
    const Collection* c = s_.featureCollection(o, f);
    return c ? c->items : none;
  }

  // Every ModelElement needs a name: without one it cannot be looked up,
  // resolved by qualified name or told apart from its neighbours.
  void checkName(int32_t h, const Object* o) {
    if (!named(nameOf(o))) add("missing-name", h, label(h) + " has no name");
  }

  // No two contents of a namespace share a name.  The names index answers:
  // a content that is not the lowest handle of its name in the namespace
  // collides with an earlier one.
  void checkContents(int32_t ns, const Object* o) {
    std::vector<std::string> colliding;  // in the order found
    std::unordered_map<std::string, int> bearers;
    const HandleVector& contents = items(o, F_Namespace_contents);
    for (int32_t e : contents) {
      const char* name = nameOf(s_.object(e));
      if (!named(name) || s_.lookupName(ns, name) == e) continue;
      auto [it, fresh] = bearers.try_emplace(name, 1);
      if (fresh) colliding.push_back(name);
      ++it->second;
    }
    for (const std::string& name : colliding)
      add("name-collision", ns,
          label(ns) + " contains " + std::to_string(bearers[name]) + " elements named '" + name + "'");
  }

  // Nor a name of a content of its supertypes, at any level.
  void checkInherited(int32_t g, const Object* o, const std::vector<int32_t>& supers) {
    std::unordered_set<std::string> reported;
    for (int32_t e : items(o, F_Namespace_contents)) {
      const char* name = nameOf(s_.object(e));
      if (!named(name)) continue;
      for (int32_t sup : supers)
        if (sup != g && s_.lookupName(sup, name) && reported.insert(name).second)
          add("inherited-name-collision", g,
              label(g) + " contains '" + name + "', a name its supertype " + qualifiedName(sup) + " holds too");
    }
  }

  // g's supertypes, all levels, each once; g itself among them when a cycle
  // leads back to it.
  std::vector<int32_t> ancestors(int32_t g) const {
    std::vector<int32_t> out;
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> todo = items(s_.object(g), F_GeneralizableElement_supertypes).toVector();
    while (!todo.empty()) {
      int32_t sup = todo.back();
      todo.pop_back();
      if (!seen.insert(sup).second) continue;
      out.push_back(sup);
      for (int32_t up : items(s_.object(sup), F_GeneralizableElement_supertypes)) todo.push_back(up);
    }
    return out;
  }

  // The store refuses a supertype of another kind, a repeated one and a
  // cycle at every door (set, add, the XMI reader); the check stays so that a
  // way in that forgets one is caught here rather than trusted.
  void checkSupertypes(int32_t g, const Object* o, const std::vector<int32_t>& supers) {
    std::unordered_set<int32_t> seen;
    for (int32_t sup : items(o, F_GeneralizableElement_supertypes)) {
      if (s_.object(sup)->cls != o->cls)
        add("supertype-kind", g, label(g) + " has the supertype " + label(sup) + ", of another kind");
      if (!seen.insert(sup).second) add("repeated-supertype", g, label(g) + " has the supertype " + label(sup) + " twice");
    }
    if (std::find(supers.begin(), supers.end(), g) != supers.end())
      add("supertype-cycle", g, label(g) + " is among its own supertypes");
  }

  void checkAssociation(int32_t a, const Object* o) {
    std::vector<int32_t> ends;
    for (int32_t e : items(o, F_Namespace_contents))
      if (s_.isA(e, K_AssociationEnd)) ends.push_back(e);
    if (ends.size() != 2) {
      add("association-ends", a,
          label(a) + " has " + std::to_string(ends.size()) + " association ends; an association has exactly two");
      return;
    }
    auto composite = [&](int32_t e) { return s_.read(s_.object(e), F_AssociationEnd_aggregation).i == kComposite; };
    if (composite(ends[0]) && composite(ends[1]))
      add("two-composite-ends", a, label(a) + " has two composite ends; at most one end may be composite");
  }

  void checkType(int32_t t, const Object* o) {
    int32_t type = s_.ref(o, F_TypedElement_type);
    if (!type) return add("missing-type", t, label(t) + " has no type");
    const int typeCls = s_.object(type)->cls;
    if (isA(typeCls, K_Association))
      add("association-as-type", t, label(t) + " is typed by " + label(type) + "; an association is no type");
    else if (isA(o->cls, K_AssociationEnd) && !isA(typeCls, K_Class))
      add("end-type", t, label(t) + " is typed by " + label(type) + "; an association end's type must be a Class");
  }

  void checkReference(int32_t r, const Object* o) {
    int32_t end = s_.ref(o, F_Reference_referencedEnd);
    if (!end) return add("reference-end-missing", r, label(r) + " has no referenced end");
    const Object* eo = s_.object(end);
    int32_t type = s_.ref(o, F_TypedElement_type);
    int32_t endType = s_.ref(eo, F_TypedElement_type);
    if (type && endType && type != endType)
      add("reference-type", r,
          label(r) + " is typed by " + label(type) + " but its referenced end " + label(end) + " by " +
              label(endType));
    int32_t association = s_.ref(eo, F_ModelElement_container);
    int32_t exposed = s_.ref(o, F_Reference_exposedEnd);
    if (!s_.isA(association, K_Association))
      return add("reference-exposed-end", r,
                 label(r) + " references " + label(end) + ", which is no end of an association");
    if (!exposed || exposed == end || s_.ref(s_.object(exposed), F_ModelElement_container) != association)
      add("reference-exposed-end", r,
          label(r) + " exposes " + (exposed ? label(exposed) : std::string("no end")) +
              " instead of the other end of " + label(association));
  }

  static std::string bound(int v) { return v == kUnbounded ? "*" : std::to_string(v); }

  void checkMultiplicity(int32_t h, const Object* o, int f) {
    int32_t m = s_.ref(o, f);
    if (!m) return add("missing-multiplicity", h, label(h) + " has no multiplicity");
    const Object* mo = s_.object(m);
    int lower = s_.read(mo, F_MultiplicityType_lower).i;
    int upper = s_.read(mo, F_MultiplicityType_upper).i;
    const char* kind = nullptr;
    const char* why = nullptr;
    if (lower < 0 || (upper < 0 && upper != kUnbounded))
      kind = "negative-bound", why = "a bound is negative (only an upper bound may be -1, unbounded)";
    else if (upper == 0)
      kind = "upper-zero", why = "its upper bound is 0";
    else if (upper != kUnbounded && lower > upper)
      kind = "lower-above-upper", why = "its lower bound is above its upper bound";
    if (kind) add(kind, h, label(h) + " has the multiplicity " + bound(lower) + ".." + bound(upper) + ": " + why);
  }

  const Store& s_;
};

// The violations as new ViolationType records in `extent`, in a new list;
// 0 when the handles ran out.
int32_t answer(const char* fn, Store& s, const std::vector<Violation>& violations, int32_t extent) {
  std::vector<int32_t> records;
  records.reserve(violations.size());
  for (const Violation& v : violations) {
    int32_t h = s.createObject(K_ViolationType, extent);
    if (!h) return reject(fn, "handle", "space is used up"), 0;
    Object* o = s.object(h);
    Scalar text{VType::STRING};
    text.s = v.kind;
    s.write(h, o, F_ViolationType_errorKind, text);
    text.s = v.description.c_str();
    s.write(h, o, F_ViolationType_errorDescription, text);
    s.setRefRaw(h, o, F_ViolationType_elementInError, v.element, true);  // no other end: held as a handle
    records.push_back(h);
  }
  int32_t list = s.createCollection(K_ViolationType, CollectionKind::List, std::move(records));
  if (!list) reject(fn, "handle", "space is used up");
  return list;
}

}  // namespace
}  // namespace repo

using namespace repo;

// Both take the exclusive lock once, for the check and the records: a record
// is an object, and making one enters it in the extent's instances and the
// errorKind index, which change only under the exclusive lock.  Holding it
// throughout also keeps the answer to one state of the model: no element a
// record names can go between the check and the record.

REPO_EXPORT int ModelRepository_verify(int element, int deep) {
  const char* fn = "ModelRepository_verify";
  WriteSection call;
  Store& s = store();
  const Object* o = objectOf(fn, "element", element, K_ModelElement);
  if (!o) return 0;
  Checker checker(s);
  if (deep) checker.checkDeep(element);
  else checker.check(element);
  return answer(fn, s, checker.found, o->extent);
}

REPO_EXPORT int ModelRepository_verifyExtent(int extent) {
  const char* fn = "ModelRepository_verifyExtent";
  WriteSection call;
  Store& s = store();
  if (extent < 0) return reject(fn, "extent", extent, "is negative"), 0;
  std::vector<int32_t> elements = s.instancesOf(extent, K_ModelElement, true);
  std::sort(elements.begin(), elements.end());
  Checker checker(s);
  for (int32_t h : elements) checker.check(h);
  return answer(fn, s, checker.found, extent);
}
