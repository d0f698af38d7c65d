// The metamodel of a model extent, made from the MOF elements of its
// packages, and the store's list of model extents and what they freeze.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model_metamodel.hpp"
#include "records.hpp"

namespace repo {
namespace {

// The value kinds of repository_extensions.h.
constexpr uint8_t kBoolean = 1, kInteger = 2, kLong = 3, kDouble = 4, kString = 5, kEnum = 6, kObject = 7;

// Reads the MOF elements of a metamodel through the store (the caller
// holds the lock) and makes its run-time tables.
class Builder {
 public:
  Builder(const Store& s, std::string& why) : s_(s), why_(why) {}

  std::unique_ptr<Metamodel> build(const std::vector<int32_t>& outermost) {
    m_ = std::make_unique<Metamodel>();
    m_->packages = outermost;
    for (int32_t p : outermost) addNamespace(p);
    // Classes named as supertypes or types from packages not given bring
    // their outermost package in, so that every type has its class.
    for (size_t done = 0; done < classes_.size(); ++done) {
      for (int32_t t : s_.linked(o(classes_[done]), F_GeneralizableElement_supertypes)) reach(t);
      for (int32_t e : contents(classes_[done]))
        if (isA(e, K_Attribute) || isA(e, K_Reference)) reach(s_.ref(o(e), F_TypedElement_type));
    }
    for (size_t i = 0; i < associations_.size(); ++i)
      for (int32_t e : contents(associations_[i]))
        if (isA(e, K_AssociationEnd)) reach(s_.ref(o(e), F_TypedElement_type));
    if (classes_.empty()) return fail("holds no Class");
    makeClasses();
    for (size_t k = 0; k < classes_.size(); ++k)
      for (int32_t e : contents(classes_[k]))
        if (isA(e, K_Attribute) && !attribute(int(k), e)) return nullptr;
    for (int32_t a : associations_)
      if (!association(a)) return nullptr;
    for (size_t k = 0; k < classes_.size(); ++k)
      for (int32_t e : contents(classes_[k]))
        if (isA(e, K_Reference) && !reference(int(k), e)) return nullptr;
    if (!finish()) return nullptr;
    return std::move(m_);
  }

 private:
  const Object* o(int32_t h) const { return s_.object(h); }
  bool isA(int32_t h, int cls) const { return s_.isA(h, cls); }
  std::vector<int32_t> contents(int32_t ns) const { return s_.linked(o(ns), F_Namespace_contents); }
  std::string name(int32_t h) const {
    const char* n = s_.read(o(h), F_ModelElement_name).s;
    return n ? n : "";
  }
  bool flag(int32_t h, int f) const { return s_.read(o(h), f).i != 0; }
  std::unique_ptr<Metamodel> fail(const std::string& why) {
    why_ = why;
    return nullptr;
  }
  bool refuse(const std::string& why) {
    why_ = why;
    return false;
  }
  int32_t outermost(int32_t h) const {
    while (int32_t up = s_.ref(o(h), F_ModelElement_container)) h = up;
    return h;
  }
  const char* keep(const std::string& text) { return m_->names.emplace_back(text).c_str(); }

  // A namespace of the metamodel: its elements, recursively; its nested
  // and imported (or clustered) packages in turn.
  void addNamespace(int32_t ns) {
    if (!seen_.insert(ns).second) return;
    m_->elements.push_back(ns);
    for (int32_t e : contents(ns)) {
      if (isA(e, K_Package)) {
        addNamespace(e);
        continue;
      }
      if (isA(e, K_Class)) {
        classNumber_.emplace(e, int(classes_.size()));
        classes_.push_back(e);
      } else if (isA(e, K_Association)) {
        associations_.push_back(e);
      } else if (isA(e, K_Import)) {
        int32_t imported = s_.ref(o(e), F_Import_importedNamespace);
        if (imported && isA(imported, K_Package)) addNamespace(imported);
      }
      addElements(e);
    }
  }
  void addElements(int32_t e) {
    m_->elements.push_back(e);
    if (isA(e, K_Namespace) && !isA(e, K_Package))
      for (int32_t inner : contents(e)) addElements(inner);
  }
  void reach(int32_t type) {
    if (type && isA(type, K_Class) && !classNumber_.count(type)) addNamespace(outermost(type));
  }

  void makeClasses() {
    Metamodel& m = *m_;
    m.classes.resize(classes_.size());
    for (size_t k = 0; k < classes_.size(); ++k) {
      ClassInfo& c = m.classes[k];
      c.element = classes_[k];
      c.name = keep(name(classes_[k]));
      c.qualifiedName = keep(qualifiedName(classes_[k]));
      c.cname = c.qualifiedName;
      c.code = int(k);
      c.abstract = flag(classes_[k], F_GeneralizableElement_isAbstract);
      for (int32_t t : s_.linked(o(classes_[k]), F_GeneralizableElement_supertypes))
        if (classNumber_.count(t)) c.supertypes.push_back(classNumber_[t]);
      m.classOfElement.emplace(classes_[k], int(k));
    }
    // Ancestors: each class with its supertypes' ancestors, supertypes first.
    const size_t n = classes_.size(), words = (n + 63) / 64;
    m.wide = n > 64;
    std::vector<std::vector<uint64_t>> all(n);
    std::vector<int> state(n, 0);
    std::function<void(size_t)> visit = [&](size_t k) {
      if (state[k]) return;
      state[k] = 1;
      all[k].assign(words, 0);
      all[k][k / 64] |= uint64_t(1) << (k % 64);
      for (int s : m.classes[k].supertypes) {
        visit(size_t(s));
        for (size_t w = 0; w < words; ++w) all[k][w] |= all[size_t(s)][w];
      }
    };
    for (size_t k = 0; k < n; ++k) visit(k);
    for (size_t k = 0; k < n; ++k) {
      m.classes[k].ancestors = all[k][0];
      if (m.wide) m.classes[k].wideAncestors = all[k];
    }
  }

  std::string qualifiedName(int32_t h) const { return s_.view().qualifiedName(h); }

  struct Bounds {
    int lower = 0, upper = 1;
    bool ordered = false, unique = false;
  };
  Bounds bounds(int32_t element) const {
    Bounds b;
    int f = isA(element, K_AssociationEnd) ? F_AssociationEnd_multiplicity : F_StructuralFeature_multiplicity;
    if (int32_t mt = s_.ref(o(element), f)) {
      const Object* t = o(mt);
      b.lower = s_.read(t, F_MultiplicityType_lower).i;
      b.upper = s_.read(t, F_MultiplicityType_upper).i;
      b.ordered = s_.read(t, F_MultiplicityType_is_ordered).i != 0;
      b.unique = s_.read(t, F_MultiplicityType_is_unique).i != 0;
    }
    if (b.upper < -1) b.upper = -1;
    return b;
  }

  // What a data type holds: its type code, aliases followed.
  uint8_t dataKind(int32_t type, int& enumeration) {
    int32_t node = type && isA(type, K_DataType) ? s_.ref(o(type), F_DataType_typeCode) : 0;
    for (int depth = 0; node && depth < 16; ++depth) {
      const Object* n = o(node);
      if (isA(node, K_AliasNode)) {
        node = s_.ref(n, F_AliasNode_type);
        continue;
      }
      if (isA(node, K_StringNode)) return kString;
      if (isA(node, K_EnumNode)) {
        auto found = enumerationOf_.find(node);
        if (found == enumerationOf_.end()) {
          Enumeration e;
          const char* id = s_.read(n, F_EnumNode_name).s;
          e.name = id ? id : name(type);
          if (const std::vector<std::string>* labels = const_cast<Store&>(s_).strings(const_cast<Object*>(n), F_EnumNode_members, false))
            e.literals = *labels;
          found = enumerationOf_.emplace(node, int(m_->enumerations.size())).first;
          m_->enumerations.push_back(std::move(e));
        }
        enumeration = found->second;
        return kEnum;
      }
      if (isA(node, K_PrimitiveNode)) {
        switch (s_.read(n, F_PrimitiveNode_tkId).i) {
          case 8: return kBoolean;                                // boolean
          case 2: case 3: case 4: case 10: return kInteger;       // short, long, unsigned short, octet
          case 5: case 23: case 24: return kLong;                 // unsigned long, long long, unsigned long long
          case 6: case 7: case 25: return kDouble;                // float, double, long double
          default: return kString;                                // chars, strings, the rest as text
        }
      }
      return kString;  // structures, sequences, object references and the rest: held as text
    }
    return kString;
  }

  FeatureInfo& newFeature(int owner, const std::string& featureName, int32_t element, const Bounds& b) {
    FeatureInfo fi{};
    fi.name = keep(featureName);
    fi.owner = owner;
    fi.targetName = "";
    fi.oppositeName = "none";
    fi.target = kTargetNone;
    fi.opposite = -1;
    fi.maxCode = -1;
    fi.model = true;
    fi.element = element;
    fi.lower = b.lower;
    fi.upper = b.upper;
    if (b.upper != 1) fi.flags |= kModelMulti;
    if (b.ordered) fi.flags |= kModelOrdered;
    if (b.unique) fi.flags |= kModelUnique;
    m_->features.push_back(fi);
    return m_->features.back();
  }

  void objectKind(FeatureInfo& fi, int target) {
    fi.valueKind = kObject;
    fi.type = VType::INT;
    fi.target = target;
    fi.kind = fi.upper == 1 ? FeatureKind::Ref : (fi.flags & kModelOrdered) ? FeatureKind::MultiLoc : FeatureKind::Multi;
  }

  bool attribute(int cls, int32_t a) {
    int32_t type = s_.ref(o(a), F_TypedElement_type);
    FeatureInfo& fi = newFeature(cls, name(a), a, bounds(a));
    if (flag(a, F_StructuralFeature_isChangeable)) fi.flags |= kModelChangeable;
    if (flag(a, F_Attribute_isDerived)) fi.flags |= kModelDerived;
    if (s_.read(o(a), F_Feature_scope).i == 1) fi.flags |= kModelClassifier;
    if (type && isA(type, K_Class)) {  // its values are the object's own, as in MOF: they go with it
      objectKind(fi, classNumber_.at(type));
      fi.flags |= kModelComposite;
      return true;
    }
    fi.valueKind = dataKind(type, fi.enumeration);
    if (fi.upper != 1 || (fi.flags & kModelClassifier)) {  // classifier-level: held by the extent, as texts
      fi.kind = FeatureKind::Strings;
      fi.type = VType::STRING;
    } else if (fi.valueKind == kBoolean || fi.valueKind == kEnum) {
      fi.kind = FeatureKind::Attr;  // a code in the flag word: 0 none, then 1 + the literal's index
      fi.type = VType::INT;
      fi.maxCode = fi.valueKind == kBoolean ? 2 : int(m_->enumerations[size_t(fi.enumeration)].literals.size());
    } else {
      fi.kind = FeatureKind::Attr;
      fi.type = VType::STRING;
    }
    return true;
  }

  // Both ends of an association as features: each on the class at the
  // other end, named by the end's name, kept in step with each other.
  bool association(int32_t a) {
    std::vector<int32_t> ends;
    for (int32_t e : contents(a))
      if (isA(e, K_AssociationEnd)) ends.push_back(e);
    if (ends.size() != 2) return refuse("Association " + qualifiedName(a) + " has " + std::to_string(ends.size()) +
                                        " ends, not 2");
    int types[2];
    for (int i = 0; i < 2; ++i) {
      int32_t t = s_.ref(o(ends[size_t(i)]), F_TypedElement_type);
      auto found = classNumber_.find(t);
      if (found == classNumber_.end())
        return refuse("AssociationEnd " + qualifiedName(ends[size_t(i)]) + " is not typed by a Class");
      types[i] = found->second;
    }
    const bool derived = flag(a, F_Association_isDerived);
    int numbers[2];
    for (int i = 0; i < 2; ++i) {  // feature i: on the class of end i, toward end 1 - i
      int32_t toward = ends[size_t(1 - i)];
      numbers[i] = int(m_->features.size());
      FeatureInfo& fi = newFeature(types[i], name(toward), toward, bounds(toward));
      objectKind(fi, types[1 - i]);
      if (flag(toward, F_AssociationEnd_isChangeable)) fi.flags |= kModelChangeable;
      if (derived) fi.flags |= kModelDerived;
      if (s_.read(o(ends[size_t(i)]), F_AssociationEnd_aggregation).i == 2) fi.flags |= kModelComposite;
      if (s_.read(o(toward), F_AssociationEnd_aggregation).i == 2 && fi.upper == 1) fi.flags |= kModelContainer;
    }
    m_->features[size_t(numbers[0])].opposite = numbers[1];
    m_->features[size_t(numbers[1])].opposite = numbers[0];
    m_->associationFeature.emplace(a, numbers[0]);
    featureOfEnd_.emplace(ends[1], numbers[0]);
    featureOfEnd_.emplace(ends[0], numbers[1]);
    return true;
  }

  bool reference(int cls, int32_t r) {
    int32_t end = s_.ref(o(r), F_Reference_referencedEnd);
    auto found = featureOfEnd_.find(end);
    if (found == featureOfEnd_.end())
      return refuse("Reference " + qualifiedName(r) + " references no end of an Association of the metamodel");
    references_.push_back({cls, r, found->second});
    return true;
  }

  bool finish() {
    Metamodel& m = *m_;
    const size_t n = m.classes.size();
    m.featuresByName.resize(n);
    for (size_t k = 0; k < n; ++k) {
      ClassInfo& c = m.classes[k];
      std::vector<bool> seen(n, false);
      collectFeatures(m, int(k), c.features, seen);
      for (int f : c.features) {
        const FeatureInfo& fi = m.features[size_t(f)];
        m.featuresByName[k][fi.name] = f;  // the most special class's wins
        m.featureOfElement[key(int(k), fi.element)] = f;
        if ((fi.flags & kModelContainer) && fi.single()) c.containers.push_back(f);
      }
    }
    for (const Ref& r : references_) {  // a Reference reaches its end's feature from its class and below
      std::string refName = name(r.element);
      for (size_t k = 0; k < n; ++k)
        if (m.isA(int(k), r.cls) && m.isA(int(k), m.features[size_t(r.feature)].owner)) {
          m.featuresByName[k][refName] = r.feature;
          m.featureOfElement[key(int(k), r.element)] = r.feature;
        }
    }
    for (size_t k = 0; k < n; ++k)
      if (!layOut(m, m.classes[k], int(k)))
        return refuse("Class " + std::string(m.classes[k].qualifiedName) + " has too many features for a record");
    for (ClassInfo& c : m.classes)
      for (int f : c.features) c.hasLinks = c.hasLinks || m.features[size_t(f)].multi() ||
                                            m.features[size_t(f)].kind == FeatureKind::Strings;
    return true;
  }

 public:
  static uint64_t key(int cls, int32_t element) { return uint64_t(uint32_t(cls)) << 32 | uint32_t(element); }

 private:
  struct Ref {
    int cls;
    int32_t element;
    int feature;
  };
  const Store& s_;
  std::string& why_;
  std::unique_ptr<Metamodel> m_;
  std::unordered_set<int32_t> seen_;
  std::vector<int32_t> classes_, associations_;
  std::unordered_map<int32_t, int> classNumber_;
  std::unordered_map<int32_t, int> enumerationOf_;  // EnumNode -> enumeration
  std::unordered_map<int32_t, int> featureOfEnd_;   // AssociationEnd -> the feature toward it
  std::vector<Ref> references_;
};

thread_local std::string frozenReason;

}  // namespace

std::unique_ptr<Metamodel> buildMetamodel(const Store& s, const std::vector<int32_t>& packages, std::string& why) {
  return Builder(s, why).build(packages);
}

uint64_t featureKey(int cls, int32_t element) { return Builder::key(cls, element); }

// ---- the store's model extents ----

int32_t Store::modelExtentOf(const std::vector<int32_t>& packages) const {
  for (size_t i = 0; i < models_.size(); ++i)
    if (models_[i].metamodel && models_[i].packages == packages) return -int32_t(i) - 1;
  return 0;
}

int32_t Store::addModelExtent(const std::vector<int32_t>& packages, std::unique_ptr<Metamodel> made) {
  const Metamodel* m = nullptr;
  if (int32_t twin = modelExtentOf(packages)) m = models_[size_t(-twin - 1)].metamodel;
  if (!m) {
    metamodels_.push_back(std::move(made));
    metamodelUsers_.push_back(0);
    m = metamodels_.back().get();
  }
  models_.push_back({m, packages, {}});
  const int32_t number = -int32_t(models_.size());
  for (size_t i = 0; i < metamodels_.size(); ++i)
    if (metamodels_[i].get() == m && metamodelUsers_[i]++ == 0)
      for (int32_t e : m->elements) {
        frozenElements_.emplace(e, number);
        ++frozenCount_;
      }
  return number;
}

void Store::dropModelExtent(int32_t extent) {
  ModelExtent& x = models_[size_t(-int64_t(extent) - 1)];
  for (size_t i = 0; i < metamodels_.size(); ++i)
    if (metamodels_[i].get() == x.metamodel && --metamodelUsers_[i] == 0) {
      for (int32_t e : x.metamodel->elements)
        if (frozenElements_.erase(e)) --frozenCount_;
      metamodels_[i].reset();  // no extent numbers its classes any more
    } else if (metamodels_[i].get() == x.metamodel) {
      for (size_t j = 0; j < models_.size(); ++j)  // still frozen: by another of its extents
        if (models_[j].metamodel == x.metamodel && -int32_t(j) - 1 != extent) {
          for (int32_t e : x.metamodel->elements) frozenElements_[e] = -int32_t(j) - 1;
          break;
        }
    }
  x.metamodel = nullptr;
  x.packages.clear();
  x.classifierValues.clear();
  auto it = extents_.find(extent);
  if (it != extents_.end()) {
    if (atHand_ == it->second.get()) atHand_ = nullptr;
    extents_.erase(it);
  }
}

const char* Store::frozenRefusal(int32_t h) const {
  if (!frozen(h)) return nullptr;
  const Object* o = object(h);
  int extent = frozenElements_.at(h);
  char number[16];
  std::snprintf(number, sizeof number, "%d", extent);
  frozenReason = std::string(mm.classes[o->cls].name) + " " + view().qualifiedName(h) + " is frozen: model extent " +
                 number + " instantiates it";
  return frozenReason.c_str();
}

}  // namespace repo
