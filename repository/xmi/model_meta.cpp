// The metamodel view of model_meta.hpp, read through the MOF Model's C
// functions (each takes the store's lock for itself; the metamodel is
// frozen while an extent instantiates it, so what is read stays true).
#include "model_meta.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "model_interface.h"
#include "repository_support.h"

namespace xmi::models {

namespace {

std::string taken(char* s) {
  std::string out = s ? s : "";
  if (s) destructString(s);
  return out;
}

std::string nameOf(int h) { return taken(ModelModelElement_get_name(h)); }

// The first text value of the tag of that tagId on element h, or "".
std::string tagValue(int h, const char* tagId) {
  int n = ModelModelElement_size_tag(h);
  for (int i = 0; i < n; ++i) {
    int tag = ModelModelElement_get_tag_loc(h, i);
    if (taken(ModelTag_get_tagId(tag)) != tagId || ModelTag_size_values(tag) < 1) continue;
    return taken(Modelany_get_strVal(ModelTag_get_values_loc(tag, 0)));
  }
  return "";
}

std::vector<int> contents(int ns) {
  std::vector<int> out;
  int n = ModelNamespace_size_contents(ns);
  for (int i = 0; i < n; ++i) out.push_back(ModelNamespace_get_contents_loc(ns, i));
  return out;
}

void multiplicity(int record, Feature& f) {
  if (!record) return;
  f.lower = ModelMultiplicityType_get_lower(record);
  f.upper = ModelMultiplicityType_get_upper(record);
  f.ordered = ModelMultiplicityType_get_is_ordered(record);
}

constexpr int kComposite = 2;  // AggregationKind: none, shared, composite

}  // namespace

struct Metamodel::Walk {
  Metamodel& m;
  std::unordered_map<int, int> classOf, assocOf, enumOf;
  std::unordered_set<int> seenPackages;
  std::vector<int> dataTypes;
  std::vector<std::pair<int, int>> classPrefix;  // class handle, prefix

  int prefixFor(const std::string& name) {
    auto it = m.prefixByName_.find(name);
    if (it != m.prefixByName_.end()) return it->second;
    m.prefixes.push_back({name});
    return m.prefixByName_[name] = int(m.prefixes.size()) - 1;
  }

  // Packages and what they hold, imports followed.
  void package(int p, const std::string& outerPrefix) {
    if (!seenPackages.insert(p).second) return;
    std::string tag = tagValue(p, "org.omg.xmi.namespace");
    std::string prefixName = !tag.empty() ? tag : !outerPrefix.empty() ? outerPrefix : nameOf(p);
    int prefix = prefixFor(prefixName);
    for (int e : contents(p)) {
      if (castToModelPackage(e)) {
        package(e, prefixName);
      } else if (castToModelImport(e)) {
        int imported = ModelImport_get_importedNamespace(e);
        if (imported && castToModelPackage(imported)) {
          // A package imported keeps its own prefix: its tag, or its outermost package's.
          int outer = imported;
          while (int c = ModelModelElement_get_container(outer)) outer = c;
          std::string outerTag = tagValue(outer, "org.omg.xmi.namespace");
          package(imported, outer == imported ? "" : outerTag.empty() ? nameOf(outer) : outerTag);
        }
      } else if (castToModelClass(e)) {
        classPrefix.push_back({e, prefix});
      } else if (castToModelAssociation(e)) {
        Association a;
        a.handle = e;
        a.name = nameOf(e);
        a.prefix = prefix;
        assocOf[e] = int(m.associations.size());
        m.associations.push_back(a);
      }
    }
  }

  // The value kind of a type description node.
  ValueKind nodeKind(int node, int dataType, int& enumeration) {
    for (int depth = 0; node && depth < 64; ++depth) {
      if (castToModelAliasNode(node)) { node = ModelAliasNode_get_type(node); continue; }
      if (castToModelStringNode(node)) return ValueKind::String;
      if (castToModelIntegerNode(node)) return ValueKind::Integer;
      if (castToModelEnumNode(node)) {
        auto it = enumOf.find(dataType);
        if (it == enumOf.end()) {
          Enumeration en;
          int n = ModelEnumNode_size_members(node);
          for (int i = 0; i < n; ++i) en.literals.push_back(taken(ModelEnumNode_get_members_loc(node, i)));
          en.unprefix = tagValue(dataType, "org.omg.xmi.enumerationUnprefix");
          m.enumerations.push_back(std::move(en));
          it = enumOf.emplace(dataType, int(m.enumerations.size()) - 1).first;
        }
        enumeration = it->second;
        return ValueKind::Enum;
      }
      if (castToModelPrimitiveNode(node)) {
        switch (ModelPrimitiveNode_get_tkId(node)) {
          case 8: return ValueKind::Boolean;
          case 2: case 3: case 4: case 5: case 10: return ValueKind::Integer;
          case 23: case 24: return ValueKind::Long;
          case 6: case 7: case 25: return ValueKind::Double;
          default: return ValueKind::String;
        }
      }
      break;
    }
    return ValueKind::String;  // structures, sequences and the rest: held as text
  }

  void typed(int element, Feature& f) {
    int type = ModelTypedElement_get_type(element);
    if (type && castToModelClass(type)) {
      f.kind = ValueKind::Object;
      auto it = classOf.find(type);
      f.type = it == classOf.end() ? -1 : it->second;
    } else if (type && castToModelDataType(type)) {
      f.kind = nodeKind(ModelDataType_get_typeCode(type), type, f.enumeration);
      f.unlimited = f.kind == ValueKind::Integer && nameOf(type).find("Unlimited") != std::string::npos;
    }
  }

  int classIndex(int h) {
    auto it = classOf.find(h);
    return it == classOf.end() ? -1 : it->second;
  }

  void run(const int* packages, int count) {
    for (int i = 0; i < count; ++i) package(packages[i], "");
    for (auto [h, prefix] : classPrefix) {
      Class c;
      c.handle = h;
      c.name = nameOf(h);
      c.qualified = taken(ModelModelElement_get_qualifiedName(h));
      c.dotted = c.qualified;
      for (size_t at; (at = c.dotted.find("::")) != std::string::npos;) c.dotted.replace(at, 2, ".");
      c.prefix = prefix;
      c.abstract = ModelGeneralizableElement_get_isAbstract(h);
      classOf[h] = int(m.classes.size());
      m.classes.push_back(std::move(c));
    }
    // Own features: attributes and references in the order of the contents.
    std::vector<std::vector<int>> own(m.classes.size());
    std::unordered_map<int, int> referenceOfEnd;
    for (size_t ci = 0; ci < m.classes.size(); ++ci) {
      for (int e : contents(m.classes[ci].handle)) {
        bool attribute = castToModelAttribute(e) != 0, reference = castToModelReference(e) != 0;
        if (!attribute && !reference) continue;
        Feature f;
        f.element = e;
        f.name = nameOf(e);
        f.owner = int(ci);
        f.isAttribute = attribute;
        f.isReference = reference;
        f.changeable = ModelStructuralFeature_get_isChangeable(e);
        f.classifierLevel = ModelFeature_get_scope(e) == 1;
        multiplicity(ModelStructuralFeature_get_multiplicity(e), f);
        typed(e, f);
        if (attribute) {
          // An attribute of a class type refers to its values: a tool of
          // UML 1.3 shares one Multiplicity between two association ends.
          f.derived = ModelAttribute_get_isDerived(e);
        } else {
          int end = ModelReference_get_referencedEnd(e);
          int assoc = end ? ModelModelElement_get_container(end) : 0;
          auto it = assocOf.find(assoc);
          if (it != assocOf.end()) {
            f.association = it->second;
            std::vector<int> ends = contents(assoc);
            ends.erase(std::remove_if(ends.begin(), ends.end(), [](int x) { return !castToModelAssociationEnd(x); }),
                       ends.end());
            f.end = ends.size() > 1 && ends[1] == end ? 1 : 0;
            if (ends.size() == 2) {
              int exposed = ends[1 - f.end];
              f.composite = ModelAssociationEnd_get_aggregation(exposed) == kComposite;
              f.container = ModelAssociationEnd_get_aggregation(end) == kComposite;
            }
            f.derived = ModelAssociation_get_isDerived(assoc);
            referenceOfEnd.emplace(end, int(m.features.size()));
          }
        }
        own[ci].push_back(int(m.features.size()));
        m.features.push_back(std::move(f));
      }
    }
    // Associations: their ends; an end no reference exposes is a feature of
    // the class at the other end, named by the end's name.
    for (size_t ai = 0; ai < m.associations.size(); ++ai) {
      Association& a = m.associations[ai];
      std::vector<int> ends;
      for (int e : contents(a.handle))
        if (castToModelAssociationEnd(e)) ends.push_back(e);
      if (ends.size() != 2) continue;
      for (int i = 0; i < 2; ++i) a.endClass[i] = classIndex(ModelTypedElement_get_type(ends[i]));
      for (int i = 0; i < 2; ++i) {
        auto it = referenceOfEnd.find(ends[i]);
        if (it != referenceOfEnd.end()) { a.endFeature[i] = it->second; continue; }
        int holder = a.endClass[1 - i];
        if (holder < 0) continue;
        Feature f;
        f.element = ends[i];
        f.name = nameOf(ends[i]);
        f.owner = holder;
        f.kind = ValueKind::Object;
        f.type = a.endClass[i];
        f.changeable = ModelAssociationEnd_get_isChangeable(ends[i]);
        multiplicity(ModelAssociationEnd_get_multiplicity(ends[i]), f);
        f.association = int(ai);
        f.end = i;
        f.composite = ModelAssociationEnd_get_aggregation(ends[1 - i]) == kComposite;
        f.container = ModelAssociationEnd_get_aggregation(ends[i]) == kComposite;
        f.derived = ModelAssociation_get_isDerived(a.handle);
        a.endFeature[i] = int(m.features.size());
        own[holder].push_back(int(m.features.size()));
        m.features.push_back(std::move(f));
      }
    }
    // Ancestors and every feature, supertypes' first (each class once).
    for (size_t ci = 0; ci < m.classes.size(); ++ci) {
      std::vector<int> order;
      std::unordered_set<int> seen;
      std::function<void(int)> visit = [&](int c) {
        if (!seen.insert(c).second) return;
        int h = m.classes[c].handle;
        int n = ModelGeneralizableElement_size_supertypes(h);
        for (int i = 0; i < n; ++i) {
          int s = classIndex(ModelGeneralizableElement_get_supertypes_loc(h, i));
          if (s >= 0) visit(s);
        }
        order.push_back(c);
      };
      visit(int(ci));
      Class& c = m.classes[ci];
      for (int a : order)
        for (int f : own[a]) c.features.push_back(f);
      c.ancestors = order;
      std::sort(c.ancestors.begin(), c.ancestors.end());
    }
  }
};

bool Metamodel::build(const int* packages, int count, std::string& reason) {
  *this = Metamodel();
  for (int i = 0; i < count; ++i) {
    if (!castToModelPackage(packages[i])) {
      reason = "element " + std::to_string(packages[i]) + " is no Package";
      return false;
    }
    this->packages.push_back(packages[i]);
  }
  Walk walk{*this, {}, {}, {}, {}, {}, {}};
  walk.run(packages, count);
  // The names the file may use: "Class" under its prefix, "Class" alone
  // when no other class has it, and XMI 1.0's dotted name.
  auto enter = [](std::unordered_map<std::string, int>& map, const std::string& key, int index) {
    auto [it, fresh] = map.emplace(key, index);
    if (!fresh && it->second != index) it->second = -2;  // ambiguous
  };
  for (size_t i = 0; i < classes.size(); ++i) {
    const Class& c = classes[i];
    enter(classByKey_, std::to_string(c.prefix) + ":" + c.name, int(i));
    enter(classByKey_, "*:" + c.name, int(i));
    enter(classByKey_, "." + c.dotted, int(i));
  }
  for (Class& c : classes) {
    c.rank.assign(features.size(), -1);
    c.plain.assign(features.size(), false);
    std::unordered_map<std::string, int> names;
    for (size_t k = 0; k < c.features.size(); ++k) {
      const Feature& f = features[c.features[k]];
      c.rank[c.features[k]] = int16_t(k);
      ++names[f.name];
      if (f.association >= 0) c.endFeature.emplace(2 * f.association + f.end, c.features[k]);
    }
    for (int f : c.features) c.plain[f] = names[features[f].name] == 1;
  }
  for (size_t i = 0; i < associations.size(); ++i) {
    Association& a = associations[i];
    a.dotted = taken(ModelModelElement_get_qualifiedName(a.handle));
    for (size_t at; (at = a.dotted.find("::")) != std::string::npos;) a.dotted.replace(at, 2, ".");
    enter(assocByKey_, std::to_string(a.prefix) + ":" + a.name, int(i));
    enter(assocByKey_, "*:" + a.name, int(i));
    enter(assocByKey_, "." + a.dotted, int(i));
  }
  return true;
}

int Metamodel::prefixNamed(std::string_view name) const {
  auto it = prefixByName_.find(std::string(name));
  return it == prefixByName_.end() ? -1 : it->second;
}

namespace {
int lookup(const std::unordered_map<std::string, int>& map, int prefix, std::string_view name) {
  std::string key(name);
  auto find = [&](const std::string& k) {
    auto it = map.find(k);
    return it == map.end() ? -1 : it->second;
  };
  if (prefix >= 0) {
    int found = find(std::to_string(prefix) + ":" + key);
    if (found >= 0) return found;
  }
  int dotted = find("." + key);
  if (dotted >= 0) return dotted;
  int any = find("*:" + key);
  return any >= 0 ? any : -1;
}
}  // namespace

int Metamodel::classNamed(int prefix, std::string_view name) const { return lookup(classByKey_, prefix, name); }
int Metamodel::associationNamed(int prefix, std::string_view name) const { return lookup(assocByKey_, prefix, name); }

bool Metamodel::isA(int cls, int ancestor) const {
  const auto& a = classes[cls].ancestors;
  return std::binary_search(a.begin(), a.end(), ancestor);
}

int Metamodel::featureNamed(int cls, int declaring, std::string_view name) const {
  int found = -1;
  for (int f : classes[cls].features) {
    const Feature& feature = features[f];
    if (feature.name != name) continue;
    if (declaring >= 0 && !isA(declaring, feature.owner)) continue;
    found = f;  // the latest: a class's own feature over an inherited one of the same name
  }
  return found;
}

}  // namespace xmi::models
