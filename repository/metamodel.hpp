// The repository's metamodel: the 39 element types and their features, read
// from the class description (model_description.h) and nothing else.
#ifndef REPOSITORY_METAMODEL_HPP
#define REPOSITORY_METAMODEL_HPP

#include <cstdint>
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
  bool single() const { return kind == FeatureKind::Ref; }
  bool multi() const {
    return kind == FeatureKind::Multi || kind == FeatureKind::MultiLoc || kind == FeatureKind::MultiRO;
  }
  bool indexed() const { return kind == FeatureKind::Attr; }  // plain values: finds
  // A handle of an object held as a value, with no other end (multiplicity,
  // value, typeCode, objRefVal, members, ...).
  bool heldByValue() const { return (kind == FeatureKind::Ref || multi()) && target >= 0 && opposite < 0; }
};

struct ClassInfo {
  const char* name;      // Java name
  const char* cname;     // C name
  int code;
  bool abstract;
  std::vector<int> supertypes;
  uint64_t ancestors = 0;        // bit k: this type is a K (itself included)
  std::vector<int> features;     // all features, most general class first
  std::vector<int> construct;    // features set by construct, in order
  bool hasLinks = false;         // holds a multi-valued feature
  uint16_t linksOffset = 0;      // of the 4-byte number of its Links record (1 up; 0: none yet)
  // Of the 4-byte count of features holding it by value: value records (not
  // ModelElements) only; 0 for the others.
  uint16_t holdersOffset = 0;
  uint16_t size = 0;             // bytes of an object
  uint16_t offset[kFeatureCount] = {};  // byte offset of each slot (0: not in a slot)
  // Values held in the header's flag word, each `width` bits from bit `bit`:
  // BOOL values, "set" marks of Int references, enumeration codes, and for
  // a text, whether it is held in its slot (up to 7 bytes) or pointed to.
  uint8_t bit[kFeatureCount] = {};
  uint8_t width[kFeatureCount] = {};
};

struct Metamodel {
  ClassInfo classes[kClassCount];
  FeatureInfo features[kFeatureCount];

  bool isA(int cls, int target) const { return (classes[cls].ancestors >> target) & 1u; }
  // The feature of that name that objects of `cls` have, or -1.
  int featureNamed(int cls, const char* name) const;
};

const Metamodel& metamodel();


}  // namespace repo

#endif
