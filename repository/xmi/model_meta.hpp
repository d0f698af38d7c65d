// A metamodel as the model interchange sees it: its classes, their
// features (own and inherited), associations, enumerations and the XMI
// names of each, built once from the outermost packages of the repository
// that the model extent instantiates.  The reader finds what an element or
// attribute of the file names here; the writer takes the names it writes
// from here.  Built through the C functions of the MOF Model, so it holds
// no handle into the store's internals, only the metamodel's elements.
#ifndef XMI_MODEL_META_HPP
#define XMI_MODEL_META_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xmi::models {

// What a value of a feature is; the numbers are MODEL_VALUE_*.
enum class ValueKind : uint8_t { Boolean = 1, Integer = 2, Long = 3, Double = 4, String = 5, Enum = 6, Object = 7 };

struct Enumeration {
  std::vector<std::string> literals;
  std::string unprefix;  // the org.omg.xmi.enumerationUnprefix tag: left out in the file ("vk_")
};

struct Feature {
  int element = 0;       // its Attribute, Reference, or the AssociationEnd at the values' side
  std::string name;
  int owner = -1;        // the class declaring it (for an end: the class at the other end)
  ValueKind kind = ValueKind::String;
  int enumeration = -1;  // for Enum
  int type = -1;         // for Object: the class of the values (-1: outside the metamodel)
  int lower = 0, upper = 1;  // upper -1: unbounded
  bool ordered = false;
  bool changeable = true, derived = false, classifierLevel = false;
  bool isAttribute = false;  // an Attribute (values, or objects with no other end)
  bool isReference = false;  // a Reference: written as a feature element of its own
  bool composite = false;    // its values are the object's parts
  bool container = false;    // its value is the object's container
  bool unlimited = false;    // an integer that takes '*' for -1 (UnlimitedInteger)
  int association = -1;      // for links: the association, and the end the values are at
  int end = 0;
  bool multi() const { return upper == -1 || upper > 1; }
};

struct Class {
  int handle = 0;
  std::string name, qualified, dotted;  // "Class", "Core::Class", "Foundation.Core.Class"
  int prefix = 0;
  bool abstract = false;
  std::vector<int> ancestors;  // itself and every supertype, by index
  std::vector<int> features;   // own and inherited: supertypes' first, in the metamodel's order
  // By feature index of the metamodel: its place in `features` (-1: not a
  // feature of the class), and whether no other feature of the class has
  // its name (so that an XML attribute of that name can only be it).
  std::vector<int16_t> rank;
  std::vector<bool> plain;
  // The feature of the class through which it holds the objects at an
  // association's end (2 * association + end): the first of its features
  // that does.  Several References may expose one end (CWM's `schema`,
  // `step`, ... beside `namespace`); they are one feature of an object.
  std::unordered_map<int, int> endFeature;
};

struct Association {
  int handle = 0;
  std::string name, dotted;
  int prefix = 0;
  int endClass[2] = {-1, -1};
  int endFeature[2] = {-1, -1};  // the feature holding the objects at end i, of the class at the other end
};

// A namespace prefix of the file: from an org.omg.xmi.namespace tag of a
// package (or of the package around it), else the outermost package's name.
struct Prefix {
  std::string name;
};

class Metamodel {
 public:
  // Builds the view of the metamodel made of these outermost packages
  // (with what they contain, cluster and import).  False with a reason.
  bool build(const int* packages, int count, std::string& reason);

  std::vector<Class> classes;
  std::vector<Feature> features;
  std::vector<Association> associations;
  std::vector<Enumeration> enumerations;
  std::vector<Prefix> prefixes;
  std::vector<int> packages;  // the outermost packages given

  // The prefix of that name, or -1.
  int prefixNamed(std::string_view name) const;
  // A class by its name in the file: "Class" under a prefix (-1: any), or
  // the dotted name of XMI 1.0 ("Foundation.Core.Class"); -1 when none or
  // when the plain name is ambiguous.
  int classNamed(int prefix, std::string_view name) const;
  int associationNamed(int prefix, std::string_view name) const;
  // The feature of objects of class `cls` named `name`, declared by
  // `declaring` or one of its supertypes (declaring -1: any); -1 when none.
  int featureNamed(int cls, int declaring, std::string_view name) const;
  bool isA(int cls, int ancestor) const;
  // The feature of class cls holding the objects at end `end` of the
  // association, or -1.
  int featureForEnd(int cls, int association, int end) const {
    auto it = classes[cls].endFeature.find(2 * association + end);
    return it == classes[cls].endFeature.end() ? -1 : it->second;
  }
  // The feature of cls that stands for f: itself, or for a Reference, the
  // feature of cls that holds the objects at the same end.
  int canonical(int cls, int f) const {
    const Feature& x = features[f];
    if (x.association < 0) return f;
    int c = featureForEnd(cls, x.association, x.end);
    return c >= 0 ? c : f;
  }
  // The feature at the other end of f's link, of the class of the object there.
  int oppositeFeature(int f, int targetCls) const {
    const Feature& x = features[f];
    return x.association < 0 ? -1 : featureForEnd(targetCls, x.association, 1 - x.end);
  }
  // Whether the attribute of `name` on `cls` names one feature only.
  bool plainAttributeName(int cls, int feature) const { return classes[cls].plain[feature]; }

 private:
  struct Walk;
  std::unordered_map<std::string, int> classByKey_, assocByKey_;
  std::unordered_map<std::string, int> prefixByName_;
};

}  // namespace xmi::models

#endif
