// Model extents: the objects of a metamodel the repository holds, in the one
// store beside the MOF Model's elements.
//
// The operations behind the model functions of repository_extensions.h
// (model_api.cpp), and the front door of the interchange (the model XMI
// reader and writer): resolve classes and features by name once, then work
// by number.  Every function expects the store's lock held by the caller:
// shared for the reads, exclusive for the writes.  A read of a whole
// document holds one WriteSection (store.hpp) for all of it, so that no
// value takes the lock on its own: see ModelRead below.
//
// A refused write changes nothing, returns false / 0, and notes its reason
// (ModelRepository_lastRejection) as "function: why", naming the class and
// feature by their qualified names.
#ifndef REPOSITORY_MODELS_HPP
#define REPOSITORY_MODELS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "store.hpp"

namespace repo {
namespace models {

// ---- the metamodel of an extent ----

// The metamodel of a live model extent, or nullptr (a MOF extent, a
// dropped one, a number never issued).  Its classes and features are
// numbered from 0; ClassInfo::qualifiedName is "Core::Class" (from the
// outermost package), FeatureInfo says the rest (metamodel.hpp: name,
// owner, kind, target class, opposite, valueKind, flags, lower, upper,
// enumeration).
const Metamodel* metamodelOf(int32_t extent);

// A class by qualified name, with or without the outermost package
// ("Core::Class", "UML::Core::Class"), or by its Class element; -1 when
// none.
int classNamed(const Metamodel& m, const char* qualifiedName);
int classOfElement(const Metamodel& m, int32_t element);
// A feature of objects of class cls (own or inherited) by name, or by its
// Attribute, Reference or AssociationEnd; -1 when none.  A Reference and
// the AssociationEnd it exposes reach the same feature.
int featureNamed(const Metamodel& m, int cls, const char* name);
int featureOfElement(const Metamodel& m, int cls, int32_t element);

// ---- objects ----

// A new object of a concrete class; 0 when refused.
// `reading`: made by the read of a document, which may hold objects of a
// class the metamodel says is abstract (the UML 1.3 library writes States);
// the reader warns of them, and the store keeps what the document says.
int32_t create(const char* fn, int32_t extent, int cls, bool reading = false);
// The object of a handle when it is an object of a model extent, else
// nullptr with the reason noted.
const Object* modelObject(const char* fn, int32_t h);
// Its class number, its container (0: none).
int classOf(const Object* o);
int32_t containerOf(const Object* o);
// The objects of the extent, every class, in handle order.
std::vector<int32_t> objects(int32_t extent);
// The objects of class cls (with its subclasses when asked), handle order.
std::vector<int32_t> objectsOf(int32_t extent, int cls, bool subclasses);

// ---- values ----
//
// Data values cross as text, as XMI writes them: strings as they are,
// booleans "true"/"false", integers, longs and reals in C's form (reals
// written back in their shortest exact form), enumerations by literal
// (read with or without the literal's prefix), unlimited as -1 or "*".
// Structures, aliases of them, sequences and other data types are held as
// the text given.  Object values cross as handles.

// A data value of feature f read from text in the form it is held (the
// text a get answers; for booleans and enumerations also its code: 1 +
// the literal's index, booleans false 1 and true 2); false, with the
// reason noted, when the text is not a value of the feature's kind.
bool heldForm(const char* fn, const Metamodel& m, int f, const char* text, std::string& held, int& code);

// Whether feature f of h holds a value (a multi-valued one: at least one).
bool isSet(const Object* o, int f);
// A single data value as text ("" for none: check isSet).
std::string text(const Object* o, int f);
// The values of a multi-valued data feature, in order.
std::vector<std::string> texts(const Object* o, int f);
// The objects at an object feature (single: 0 or 1), in order.
std::vector<int32_t> targets(const Object* o, int f);

// Sets a single data value from text (NULL unsets it), or adds one to a
// multi-valued data feature at `location` (< 0 or past the end: appended).
// `creating`: the object is being made (createWith, a read), so features
// that are not changeable may be set.
bool setText(const char* fn, int32_t h, int f, const char* text, int location = -1, bool creating = false);
// Sets a single object value (0 unsets), or adds an object to a
// multi-valued one; both ends of an association are kept in step, and a
// part added by a composite end leaves its former container.
bool setObject(const char* fn, int32_t h, int f, int32_t value, bool creating = false);
bool addObject(const char* fn, int32_t h, int f, int32_t value, int location, bool creating = false);
bool removeObject(const char* fn, int32_t h, int f, int32_t value);
bool removeText(const char* fn, int32_t h, int f, const char* text);
// Empties the feature (a single value unset, a multi-valued one emptied).
bool unset(const char* fn, int32_t h, int f);

// ---- a whole document at once ----

// One exclusive section for the read of a document into a model extent:
// every create and set in it goes without taking the lock again, and
// undo() deletes everything made through it (a read that fails leaves
// nothing).  Non-changeable features may be set (the objects are being
// made), and objects of an abstract class made (create's `reading`).
class ModelRead {
 public:
  explicit ModelRead(int32_t extent) : extent_(extent) {}
  ModelRead(const ModelRead&) = delete;
  ModelRead& operator=(const ModelRead&) = delete;
  const Metamodel* metamodel() const { return metamodelOf(extent_); }
  int32_t create(int cls) {
    int32_t h = models::create(kFn, extent_, cls, true);
    if (h) made_.push_back(h);
    return h;
  }
  bool setText(int32_t h, int f, const char* text) { return models::setText(kFn, h, f, text, -1, true); }
  bool addObject(int32_t h, int f, int32_t value) { return models::addObject(kFn, h, f, value, -1, true); }
  bool setObject(int32_t h, int f, int32_t value) { return models::setObject(kFn, h, f, value, true); }
  const std::vector<int32_t>& made() const { return made_; }
  void undo();

 private:
  static constexpr const char* kFn = "ModelRepository_readModel";
  WriteSection section_;
  int32_t extent_;
  std::vector<int32_t> made_;
};

// ---- checks ----

// The violations of a model extent: multiplicity bounds, required values
// left unset (enumerations too: none is filled in), more than one
// container.  One sentence each, naming the object (its class and handle)
// and the feature, in handle order.
std::vector<std::string> verify(int32_t extent);

}  // namespace models
}  // namespace repo

#endif
