// A metamodel as the store runs it: classes, their features, and each
// class's storage layout, in run-time tables.  The store holds a list of
// them: the first is the MOF Model, the 39 element types read from the class
// description (model_description.h) and nothing else, whose class and
// feature numbers are the ClassId and FeatureId constants below; the others
// are made from a metamodel's packages when they are instantiated
// (models.cpp), numbered from 0 in that metamodel.
#ifndef REPOSITORY_METAMODEL_HPP
#define REPOSITORY_METAMODEL_HPP

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "model_shapes.h"

namespace repo {

// K_<JavaName>: the element type's index, its code minus 14.
#define MM_CLASS_ENUM_(ctx, J, C, code, abs, supers) K_##J,
enum ClassId : int { MODEL_ELEMENT_TYPES(MM_CLASS_ENUM_, ~) kClassCount };
#undef MM_CLASS_ENUM_
constexpr int kFirstCode = 14;

// F_<JavaName>_<feature>: every feature row of the description.
#define MM_FEATURE_ENUM_ROW_(E, J, C, kind, ...) \
  MODEL_ROW_IF(kind, MODEL_FEATURE_KINDS, MM_FEATURE_ENUM_ONE_)(J, __VA_ARGS__)
#define MM_FEATURE_ENUM_ONE_(J, f, ...) F_##J##_##f,
#define MM_FEATURE_ENUM_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(MM_FEATURE_ENUM_ROW_, ~, J, C)
enum FeatureId : int { MODEL_ELEMENT_TYPES(MM_FEATURE_ENUM_CLASS_, ~) kFeatureCount };

enum class FeatureKind : uint8_t { Attr, Derived, Ref, Multi, MultiLoc, MultiRO, Strings };
enum class VType : uint8_t { INT, BOOL, STRING, REAL, CHAR };

constexpr int kTargetNone = -1;        // plain attributes
constexpr int kTargetInt = -2;         // a plain int that can be empty
constexpr int kTargetCollection = -3;  // a collection handle

struct FeatureInfo {
  const char* name;
  int owner;            // ClassId declaring it
  FeatureKind kind;
  VType type;           // Attr and Derived; INT for references
  const char* targetName;
  const char* oppositeName;
  int target;           // ClassId, or kTarget*
  int opposite;         // FeatureId at the other end of the link, or -1
  int maxCode;          // enumeration codes 0..maxCode, or -1 for any int
  // A feature of a model metamodel (not the MOF Model): no value is held
  // by value there, and the rest says what the metamodel says of it.
  bool model = false;
  int32_t element = 0;   // its Attribute, Reference or AssociationEnd
  uint8_t valueKind = 0;  // MODEL_VALUE_* of repository_extensions.h
  uint16_t flags = 0;     // MODEL_FEATURE_*
  int lower = 0, upper = 1;  // -1: unbounded
  int enumeration = -1;  // its index in Metamodel::enumerations
  bool single() const { return kind == FeatureKind::Ref; }
  bool multi() const {
    return kind == FeatureKind::Multi || kind == FeatureKind::MultiLoc || kind == FeatureKind::MultiRO;
  }
  bool indexed() const { return kind == FeatureKind::Attr; }  // plain values: finds
  // A handle of an object held as a value, with no other end (multiplicity,
  // value, typeCode, objRefVal, members, ...).
  bool heldByValue() const {
    return !model && (kind == FeatureKind::Ref || multi()) && target >= 0 && opposite < 0;
  }
};

struct Place {
  uint16_t offset = 0;  // byte offset of the feature's slot (0: not in a slot)
  // Values held in the header's flag word, each `width` bits from bit `bit`:
  // BOOL values, "set" marks of Int references, enumeration codes, and for
  // a text, whether it is held in its slot (up to 7 bytes) or pointed to
  // (width 0: a text that found no flag bit left is always pointed to).
  uint8_t bit = 0;
  uint8_t width = 0;
};

struct ClassInfo {
  const char* name;      // Java name
  const char* cname;     // C name
  int code;
  bool abstract;
  std::vector<int> supertypes;
  uint64_t ancestors = 0;        // bit k: this type is a K (itself included), k < 64
  std::vector<uint64_t> wideAncestors;  // every bit, in metamodels of more than 64 classes
  std::vector<int> features;     // all features, most general class first
  std::vector<int> construct;    // features set by construct, in order
  bool hasLinks = false;         // holds a multi-valued feature
  uint16_t linksOffset = 0;      // of the 4-byte number of its Links record (1 up; 0: none yet)
  // Of the 4-byte count of features holding it by value: value records (not
  // ModelElements) only; 0 for the others.
  uint16_t holdersOffset = 0;
  uint16_t size = 0;             // bytes of an object
  // Where each feature's value is, by feature number of the metamodel (one
  // word each, so that a read finds all three at once).
  std::vector<Place> at;
  // Model metamodels only:
  int32_t element = 0;               // its Class
  const char* qualifiedName = "";    // "Core::Class", from the outermost package
  std::vector<int> containers;       // single features whose value is its container
};

// An enumeration of a model metamodel: its codes are 1 + a literal's
// index (0: no value).
struct Enumeration {
  std::string name;
  std::vector<std::string> literals;
};

struct Metamodel {
  std::vector<ClassInfo> classes;
  std::vector<FeatureInfo> features;
  bool wide = false;  // more than 64 classes: ancestors in wideAncestors

  bool isA(int cls, int target) const {
    const ClassInfo& c = classes[size_t(cls)];
    if (__builtin_expect(!wide, 1)) return (c.ancestors >> target) & 1u;
    return (c.wideAncestors[size_t(target) >> 6] >> (target & 63)) & 1u;
  }
  // The feature of that name that objects of `cls` have, or -1.
  int featureNamed(int cls, const char* name) const;

  // Model metamodels only: what they were made from, and their names.
  std::vector<int32_t> packages;      // the outermost packages instantiated
  std::vector<int32_t> elements;      // every element of the metamodel (frozen while used)
  std::vector<Enumeration> enumerations;
  std::unordered_map<int32_t, int> classOfElement;  // Class handle -> class number
  // (class number, element or name) -> feature number, for the names and
  // elements that reach a feature: its own, and its References'.
  std::unordered_map<uint64_t, int> featureOfElement;
  std::vector<std::unordered_map<std::string, int>> featuresByName;  // by class
  std::unordered_map<int32_t, int> associationFeature;  // Association -> feature toward its second end
  std::deque<std::string> names;      // the texts the name pointers point into
};

const Metamodel& metamodel();

// The feature flags of a model metamodel, as MODEL_FEATURE_* of
// repository_extensions.h.
constexpr uint16_t kModelMulti = 1, kModelOrdered = 2, kModelUnique = 4, kModelChangeable = 8,
                   kModelClassifier = 16, kModelComposite = 32, kModelContainer = 64, kModelDerived = 128;

// The header's class byte of a model class numbered this or more: the
// number itself is then in the object's first slot.
constexpr int kWideClassNumber = 0xFE;
// Records are at most 512 bytes (handle_table.hpp).
constexpr int kLargestObject = 512;

// For the building of a model metamodel (models.cpp): every feature of
// class cls, most general class first (each once, however many paths lead
// to it), and a class's storage layout; false when it does not fit a record.
void collectFeatures(const Metamodel& m, int cls, std::vector<int>& out, std::vector<bool>& seen);
bool layOut(Metamodel& m, ClassInfo& c, int number);


}  // namespace repo

#endif
