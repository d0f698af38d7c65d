// The Ecore names of a metamodel's view (model_emf.hpp), the defaults EMF
// leaves out, and the canonical text both sides of EMF's check compare.
//
// The names follow the Ecore writer's rules: an EClass is named
// ecoreName(its MOF name) in the EPackage of its package, whose nsURI and
// nsPrefix the writer gives (ecore::packageNamespace); an Attribute or
// Reference is an EStructuralFeature of ecoreName(its name).  A Reference
// holding parts is a containment; the Reference at the parts' side is its
// opposite (Container) when the writer gives the pair eOpposite: each end
// exposed by that one Reference, each typed by a kind of the other's class.
#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_set>

#include "ecore.hpp"
#include "ecore_mapping.hpp"
#include "model_emf.hpp"
#include "model_interface.h"

namespace ecore::emf {

using xmi::models::Feature;
using xmi::models::ImageObject;
using xmi::models::Slot;
using xmi::models::ValueKind;

namespace {

// Whether Reference feature r and the Reference at the other end of its
// association are eOpposites in the Ecore the writer makes.
bool hasOpposite(const Metamodel& m, int r, const std::map<std::pair<int, int>, std::vector<int>>& byEnd) {
  const Feature& f = m.features[size_t(r)];
  auto mine = byEnd.find({f.association, f.end}), theirs = byEnd.find({f.association, 1 - f.end});
  if (mine == byEnd.end() || theirs == byEnd.end() || mine->second.size() != 1 || theirs->second.size() != 1)
    return false;
  const Feature& p = m.features[size_t(theirs->second[0])];
  if (f.type < 0 || p.type < 0) return false;
  return m.isA(f.type, p.owner) && m.isA(p.type, f.owner) && !(f.composite && f.container);
}

// Whether the Ecore writer gives the type of attribute `element` the
// instance class java.lang.Object: a data type without code, or one whose
// code (through aliases) is no string, integer range, enumeration or
// primitive kind Ecore has a type for.
bool heldAsJavaObject(int element) {
  int type = ModelTypedElement_get_type(element);
  if (!type || !castToModelDataType(type)) return false;
  int node = ModelDataType_get_typeCode(type);
  for (int depth = 0; node && depth < 64; ++depth) {
    if (castToModelAliasNode(node)) {
      node = ModelAliasNode_get_type(node);
      continue;
    }
    if (castToModelStringNode(node) || castToModelIntegerNode(node) || castToModelEnumNode(node)) return false;
    return !castToModelPrimitiveNode(node) || !instanceClassOf(ModelPrimitiveNode_get_tkId(node));
  }
  return true;
}

}  // namespace

bool Names::build(const Metamodel& m, std::string& reason) {
  std::unordered_map<int, int> packageOf;             // MOF package -> index
  std::unordered_map<std::string, int> packageByUri;  // packages sharing an nsURI are one EPackage
  std::unordered_set<std::string> prefixes;
  classPackage.assign(m.classes.size(), -1);
  className.assign(m.classes.size(), {});
  for (size_t c = 0; c < m.classes.size(); ++c) {
    className[c] = ecoreName(m.classes[c].name);
    int package = ModelModelElement_get_container(m.classes[c].handle);
    if (!package || !castToModelPackage(package)) continue;  // no EClass: the writer keeps it in an annotation
    auto known = packageOf.find(package);
    if (known == packageOf.end()) {
      EPackageName name;
      if (!packageNamespace(package, name.uri, name.prefix))
        return reason = "no package around class " + m.classes[c].qualified, false;
      auto same = packageByUri.find(name.uri);
      int index;
      if (same != packageByUri.end()) {
        index = same->second;
      } else {
        // As EMF does: a prefix another nsURI holds gets _1, _2, ...
        std::string prefix = name.prefix;
        for (int k = 1; !prefixes.insert(prefix).second; ++k) prefix = name.prefix + "_" + std::to_string(k);
        name.prefix = prefix;
        index = int(packages.size());
        packageByUri.emplace(name.uri, index);
        packages.push_back(std::move(name));
      }
      known = packageOf.emplace(package, index).first;
    }
    classPackage[c] = known->second;
    classByKey_.emplace(packages[size_t(known->second)].uri + "#" + className[c], int(c));
  }
  std::map<std::pair<int, int>, std::vector<int>> byEnd;  // (association, end) -> the References with values there
  for (size_t f = 0; f < m.features.size(); ++f)
    if (m.features[f].isReference && m.features[f].association >= 0)
      byEnd[{m.features[f].association, m.features[f].end}].push_back(int(f));
  featureName.assign(m.features.size(), {});
  featureKind.assign(m.features.size(), Kind::None);
  for (size_t i = 0; i < m.features.size(); ++i) {
    const Feature& f = m.features[i];
    featureName[i] = ecoreName(f.name);
    if (f.isAttribute && f.kind == ValueKind::Object) featureKind[i] = Kind::Reference;
    else if (f.isAttribute) featureKind[i] = heldAsJavaObject(f.element) ? Kind::Opaque : Kind::Attribute;
    else if (!f.isReference) featureKind[i] = Kind::None;
    else if (f.composite) featureKind[i] = Kind::Containment;
    else if (f.container && hasOpposite(m, int(i), byEnd)) featureKind[i] = Kind::Container;
    else featureKind[i] = Kind::Reference;
  }
  // A class's own feature over an inherited one of the same name: own come last.
  featureByName_.assign(m.classes.size(), {});
  for (size_t c = 0; c < m.classes.size(); ++c)
    for (int f : m.classes[c].features)
      if (featureKind[size_t(f)] != Kind::None) featureByName_[c][featureName[size_t(f)]] = f;
  return true;
}

int Names::classNamed(std::string_view uri, std::string_view name) const {
  std::string key(uri);
  key += '#';
  key += name;
  auto it = classByKey_.find(key);
  return it == classByKey_.end() ? -1 : it->second;
}

int Names::featureNamed(const Metamodel&, int cls, std::string_view name) const {
  const auto& byName = featureByName_[size_t(cls)];
  auto it = byName.find(std::string(name));
  return it == byName.end() ? -1 : it->second;
}

bool isDefault(const Metamodel& m, int feature, const std::string& text) {
  const Feature& f = m.features[size_t(feature)];
  switch (f.kind) {
    case ValueKind::Boolean: return text == "false";
    case ValueKind::Integer:
    case ValueKind::Long: return text == "0";
    case ValueKind::Double: {
      double v = 1;
      auto r = std::from_chars(text.data(), text.data() + text.size(), v);
      return r.ec == std::errc() && v == 0;
    }
    case ValueKind::Enum: {
      const auto& literals = m.enumerations[size_t(f.enumeration)].literals;
      return !literals.empty() && literals[0] == text;
    }
    default: return false;
  }
}

std::vector<bool> heldObjects(const Metamodel& m, const Names& names, const Image& image) {
  size_t n = image.objects.size();
  std::vector<signed char> held(n, -1);  // -1: not yet known
  for (size_t i = 0; i < n; ++i) {
    // Up the chain of containers to one known (or the top), then down again.
    std::vector<size_t> chain;
    size_t at = i;
    while (held[at] < 0) {
      chain.push_back(at);
      int up = image.objects[at].container;
      if (up < 0 || std::find(chain.begin(), chain.end(), size_t(up)) != chain.end()) break;
      at = size_t(up);
    }
    for (size_t k = chain.size(); k-- > 0;) {
      const ImageObject& o = image.objects[chain[k]];
      bool own = !m.classes[size_t(o.cls)].abstract && names.classPackage[size_t(o.cls)] >= 0;
      bool container = o.container < 0 || held[size_t(o.container)] != 0;
      held[chain[k]] = own && container;
    }
  }
  return std::vector<bool>(held.begin(), held.end());
}

std::vector<std::string> emfIds(const Image& image) {
  std::vector<std::string> ids = xmi::models::documentIds(image);
  std::unordered_set<std::string> taken(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) {
    // A list of ids is split at blanks, and an id is no fragment path.
    bool fit = ids[i].find_first_of(" \t\r\n#") == std::string::npos && ids[i][0] != '/';
    if (fit) continue;
    std::string id = "a" + std::to_string(i);
    while (taken.count(id)) id += "_";
    taken.insert(id);
    ids[i] = std::move(id);
  }
  return ids;
}

std::string canonicalDump(const Metamodel& m, const Names& names, const Image& image) {
  std::vector<std::string> ids = emfIds(image), lines;
  std::vector<bool> held = heldObjects(m, names, image);
  auto quoted = [](const std::string& t) {
    std::string q = "'";
    for (char c : t) {
      if (c == '\\' || c == '\'') q += '\\', q += c;
      else if (c == '\n') q += "\\n";
      else if (c == '\r') q += "\\r";
      else if (c == '\t') q += "\\t";
      else q += c;
    }
    return q + "'";
  };
  for (size_t i = 0; i < image.objects.size(); ++i) {
    const ImageObject& o = image.objects[i];
    if (!held[i]) continue;
    int p = names.classPackage[size_t(o.cls)];
    std::string line = ids[i] + " " + (p < 0 ? std::string("?") : names.packages[size_t(p)].uri) + "#" +
                       names.className[size_t(o.cls)] + "\n";
    std::vector<std::string> features;
    for (int f : m.classes[size_t(o.cls)].features) {
      Kind kind = names.featureKind[size_t(f)];
      if (kind == Kind::None || kind == Kind::Opaque) continue;
      const Slot* s = o.slot(m.canonical(o.cls, f));
      if (!s) continue;
      std::vector<std::string> values;
      for (const std::string& t : s->texts)
        if (m.features[size_t(f)].multi() || !isDefault(m, f, t)) values.push_back(quoted(t));
      for (int t : s->targets)
        if (held[size_t(t)]) values.push_back("#" + ids[size_t(t)]);
      if (values.empty()) continue;
      std::sort(values.begin(), values.end());
      std::string text = "  " + names.featureName[size_t(f)] + ":";
      for (const std::string& v : values) text += " " + v;
      features.push_back(text + "\n");
    }
    std::sort(features.begin(), features.end());
    for (const std::string& f : features) line += f;
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

}  // namespace ecore::emf
