// The operations of the model: name lookup, supertypes, dependencies.
// Written by hand; the caller holds the shared lock.  The package transfers
// are the XMI code's (xmi/xmi_transfer.cpp).
#include "queries.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "call.hpp"

namespace repo {
namespace {

// Reads go through the store's read view; the collections made for results
// go to the store through newCollection.
StoreView V() { return storeView(); }

int32_t containerOf(int32_t h) { return V().ref(V().object(h), F_ModelElement_container); }

std::vector<int32_t> linkedOf(int32_t h, int f) {
  const Object* o = V().object(h);
  if (!o || !V().isA(h, metamodel().features[f].owner)) return {};
  return V().linked(o, f);
}

// h's supertypes, all levels, depth first in the order of `supertypes`, each once.
std::vector<int32_t> supertypesOf(int32_t h) {
  std::vector<int32_t> out;
  // h counts as met from the start, so it is not listed among its own supertypes.
  std::unordered_set<int32_t> seen{h};
  struct Frame {
    std::vector<int32_t> supers;
    size_t next;
  };
  // An explicit stack takes the place of recursion. If h has supertypes A and B, and both have C,
  // the result is A, C, B: C is met under A and skipped under B.
  std::vector<Frame> stack{{linkedOf(h, F_GeneralizableElement_supertypes), 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.supers.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before the push below, which may reallocate the stack and leave `top`
    // dangling.
    int32_t s = top.supers[top.next++];
    if (!seen.insert(s).second) continue;
    out.push_back(s);
    stack.push_back({linkedOf(s, F_GeneralizableElement_supertypes), 0});
  }
  return out;
}

// The namespace and, for a generalizable element, its supertypes: where the
// extended lookups search, in order.
std::vector<int32_t> extendedScope(int32_t ns) {
  // A namespace that is not generalizable gives just itself. It stands first, so its own elements
  // are found before inherited ones.
  std::vector<int32_t> scope{ns};
  for (int32_t s : supertypesOf(ns)) scope.push_back(s);
  return scope;
}

// With 39 types the codes run from 14 to 52. The message spells these bounds out, so it has to
// follow any change to the type list.
bool validType(const char* fn, int code) {
  if (code < kFirstCode || code >= kFirstCode + kClassCount) {
    reject(fn, "type", code, "is not an element type code (14 to 52)");
    return false;
  }
  return true;
}

void collectOfType(int32_t ns, int cls, bool includeSubtypes, std::vector<int32_t>& out) {
  for (int32_t e : linkedOf(ns, F_Namespace_contents)) {
    int k = V().classOf(V().object(e));
    if (includeSubtypes ? metamodel().isA(k, cls) : k == cls) out.push_back(e);
  }
}

// ---- dependencies ----

enum Dependency : unsigned {
  kConstraint = 1u << 0,
  kContainer = 1u << 1,
  kSignature = 1u << 2,
  kContents = 1u << 3,
  kTypeDefinition = 1u << 4,
  kReferencedEnds = 1u << 5,
  kTaggedElements = 1u << 6,
  kImport = 1u << 7,
  kSpecialization = 1u << 8,
  // Not a link to follow but a switch: it makes requiredElements continue through the elements it
  // finds.
  kIndirect = 1u << 9,
  // Sets all ten bits (1023), kIndirect among them, so asking for everything is also recursive. A
  // new kind needs a higher shift here.
  kAll = (1u << 10) - 1,
};

struct DependencyName {
  const char* name;
  unsigned kinds;
};
// Names are compared exactly, case included.
const DependencyName kDependencyNames[] = {
    {"constraint", kConstraint},          {"container", kContainer},
    {"signature", kSignature},            {"contents", kContents},
    {"type definition", kTypeDefinition}, {"referenced ends", kReferencedEnds},
    {"tagged elements", kTaggedElements}, {"import", kImport},
    {"specialization", kSpecialization},  {"indirect", kIndirect},
    {"all", kAll},
};

bool kindOfRecord(int32_t record, unsigned& kinds) {
  const char* kind = V().text(V().object(record), F_DependencyKindSet_kind);
  if (!kind) return false;
  for (const DependencyName& d : kDependencyNames)
    if (std::strcmp(d.name, kind) == 0) {
      kinds |= d.kinds;
      return true;
    }
  return false;
}

// The kinds named by a DependencyKindSet record or a collection of them; 0 if invalid.
unsigned kindsOf(const char* fn, int32_t handle) {
  unsigned kinds = 0;
  if (V().isA(handle, K_DependencyKindSet)) {
    if (!kindOfRecord(handle, kinds)) reject(fn, "kinds", handle, "holds no dependency kind");
    return kinds;
  }
  HandleSpan items;
  if (!V().collectionItems(handle, items)) {
    reject(fn, "kinds", handle, "names no DependencyKindSet or collection of them");
    return 0;
  }
  for (int32_t e : items)
    if (!V().isA(e, K_DependencyKindSet) || !kindOfRecord(e, kinds)) {
      reject(fn, "kinds", handle, "holds an element that is no dependency kind");
      return 0;
    }
  if (!kinds) reject(fn, "kinds", handle, "is empty");
  return kinds;
}

// May append the same element more than once when two kinds lead to it; requiredElements removes
// the repeats. Kinds that do not fit e's class add nothing, through linkedOf.
void directDependencies(int32_t e, unsigned kinds, std::vector<int32_t>& out) {
  auto add = [&](int f) {
    for (int32_t d : linkedOf(e, f)) out.push_back(d);
  };
  if (kinds & kConstraint) add(F_ModelElement_constraints);
  if (kinds & kContainer) add(F_ModelElement_container);
  if (kinds & kSignature) add(F_Operation_exceptions);
  if (kinds & kContents) add(F_Namespace_contents);
  if (kinds & kTypeDefinition) add(F_TypedElement_type);
  if (kinds & kReferencedEnds) {
    add(F_Reference_referencedEnd);
    add(F_Reference_exposedEnd);
  }
  if (kinds & kTaggedElements) add(F_Tag_elements);
  if (kinds & kImport) add(F_Import_importedNamespace);
  if (kinds & kSpecialization) add(F_GeneralizableElement_supertypes);
}

std::vector<int32_t> requiredElements(int32_t e, unsigned kinds, bool recursive) {
  if (kinds & kIndirect) recursive = true;
  std::vector<int32_t> out;
  // e starts as met, so an element is not reported as its own requirement even when a loop leads
  // back to it.
  std::unordered_set<int32_t> seen{e};
  std::vector<int32_t> next;
  directDependencies(e, kinds, next);
  // `next` grows inside the loop, so it is walked by index and the handle is copied out; iterators
  // would not survive the growth.
  for (size_t i = 0; i < next.size(); ++i) {  // breadth first, discovery order
    int32_t d = next[i];
    if (!seen.insert(d).second) continue;
    out.push_back(d);
    if (recursive) directDependencies(d, kinds, next);
  }
  return out;
}

}  // namespace

namespace ops {

unsigned char ModelModelElement_isFrozen(int h) {
  // Frozen: an element of a metamodel that a model extent instantiates.
  return objectOf("ModelModelElement_isFrozen", "h", h, K_ModelElement) && store().frozen(h);
}

unsigned char ModelModelElement_isVisible(int h, int other) {
  const char* fn = "ModelModelElement_isVisible";
  return objectOf(fn, "h", h, K_ModelElement) && objectOf(fn, "other", other, K_ModelElement);
}

// Gathers the full set over all kinds and all levels before searching it. An element is not
// required because of itself.
unsigned char ModelModelElement_isRequiredBecause(int h, int other) {
  const char* fn = "ModelModelElement_isRequiredBecause";
  if (!objectOf(fn, "h", h, K_ModelElement) || !objectOf(fn, "other", other, K_ModelElement)) return false;
  for (int32_t d : requiredElements(h, kAll, true))
    if (d == other) return true;
  return false;
}

// The kind "indirect" or "all" makes the search recursive even when `recursive` is 0.
int ModelModelElement_findRequiredElements(int h, int kinds, unsigned char recursive) {
  const char* fn = "ModelModelElement_findRequiredElements";
  if (!objectOf(fn, "h", h, K_ModelElement)) return 0;
  unsigned k = kindsOf(fn, kinds);
  if (!k) return 0;
  return newCollection(fn, K_ModelElement, CollectionKind::List, requiredElements(h, k, recursive != 0));
}

int ModelAssociationEnd_otherEnd(int h) {
  if (!objectOf("ModelAssociationEnd_otherEnd", "h", h, K_AssociationEnd)) return 0;
  int32_t association = containerOf(h);
  if (!V().isA(association, K_Association)) return 0;
  for (int32_t e : linkedOf(association, F_Namespace_contents))
    if (e != h && V().isA(e, K_AssociationEnd)) return e;
  return 0;
}

int ModelNamespace_lookupElement(int h, const char* name) {
  if (!objectOf("ModelNamespace_lookupElement", "h", h, K_Namespace)) return 0;
  return V().lookupName(h, name);
}

int ModelNamespace_resolveQualifiedName(int h, const char* qualifiedName) {
  if (!objectOf("ModelNamespace_resolveQualifiedName", "h", h, K_Namespace) || !qualifiedName) return 0;
  std::string_view rest(qualifiedName);
  int32_t at = h;
  for (;;) {
    size_t cut = rest.find("::");
    std::string segment(rest.substr(0, cut));
    if (segment.empty()) return 0;
    if (!V().isA(at, K_Namespace)) return 0;
    at = V().lookupName(at, segment.c_str());
    if (!at || cut == std::string_view::npos) return at;
    rest.remove_prefix(cut + 2);
  }
}

unsigned char ModelNamespace_nameIsValid(int h, const char* proposedName) {
  if (!objectOf("ModelNamespace_nameIsValid", "h", h, K_Namespace)) return false;
  if (!proposedName || !*proposedName) return false;
  for (int32_t ns : extendedScope(h))
    if (V().lookupName(ns, proposedName)) return false;
  return true;
}

int ModelNamespace_findElementsByType(int h, int type, unsigned char includeSubtypes) {
  const char* fn = "ModelNamespace_findElementsByType";
  if (!objectOf(fn, "h", h, K_Namespace) || !validType(fn, type)) return 0;
  std::vector<int32_t> out;
  collectOfType(h, type - kFirstCode, includeSubtypes != 0, out);
  return newCollection(fn, K_ModelElement, CollectionKind::List, std::move(out));
}

int ModelGeneralizableElement_allSupertypes(int h) {
  const char* fn = "ModelGeneralizableElement_allSupertypes";
  if (!objectOf(fn, "h", h, K_GeneralizableElement)) return 0;
  return newCollection(fn, K_GeneralizableElement, CollectionKind::List, supertypesOf(h));
}

int ModelGeneralizableElement_lookupElementExtended(int h, const char* name) {
  if (!objectOf("ModelGeneralizableElement_lookupElementExtended", "h", h, K_GeneralizableElement)) return 0;
  for (int32_t ns : extendedScope(h))
    if (int32_t e = V().lookupName(ns, name)) return e;
  return 0;
}

int ModelGeneralizableElement_findElementsByTypeExtended(int h, int type, unsigned char includeSubtypes) {
  const char* fn = "ModelGeneralizableElement_findElementsByTypeExtended";
  if (!objectOf(fn, "h", h, K_GeneralizableElement) || !validType(fn, type)) return 0;
  std::vector<int32_t> out;
  // extendedScope lists a namespace once, so shared supertypes do not add their contents twice.
  for (int32_t ns : extendedScope(h)) collectOfType(ns, type - kFirstCode, includeSubtypes != 0, out);
  return newCollection(fn, K_ModelElement, CollectionKind::List, std::move(out));
}

}  // namespace ops
}  // namespace repo
