// The store as code that only reads it sees it: objects, their values,
// links and texts, and no way to change them.  The XMI writer and the
// derived values read through it.  Every read expects the store's shared
// lock held (a ReadSection, store.hpp, or the lock of the C function running), and
// what it returns stays valid while that lock is held.
#ifndef REPOSITORY_STORE_VIEW_HPP
#define REPOSITORY_STORE_VIEW_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace repo {

struct Object;

// The handles of a multi-valued feature, in order.
struct HandleSpan {
  const int32_t* first = nullptr;
  size_t count = 0;
  const int32_t* begin() const { return first; }
  const int32_t* end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  int32_t operator[](size_t i) const { return first[i]; }
};

// Of the one store (a view holds nothing itself).
class StoreView {
 public:

  // The object of a handle, or nullptr (no object, or a collection).
  const Object* object(int32_t h) const;
  // Its element type (a ClassId).
  int classOf(const Object* o) const;
  // Whether h is an object of element type `cls` (a ClassId) or of a subtype.
  bool isA(int32_t h, int cls) const;
  // The items of collection h; false when h is no collection.
  bool collectionItems(int32_t h, HandleSpan& items) const;

  // Feature f (a FeatureId) of an object whose class has it:
  const char* text(const Object* o, int f) const;   // STRING, CHAR; nullptr: no value
  int32_t integer(const Object* o, int f) const;    // INT, BOOL, enumeration codes
  double real(const Object* o, int f) const;        // REAL
  int32_t ref(const Object* o, int f) const;        // a single-valued reference; 0: none
  bool refIsSet(const Object* o, int f) const;      // the same, for an int that can be empty
  HandleSpan items(const Object* o, int f) const;   // a multi-valued feature
  const std::vector<std::string>* strings(const Object* o, int f) const;  // nullptr: none yet
  // The elements at end f of a link, whichever side holds it.
  std::vector<int32_t> linked(const Object* o, int f) const;

  // The element named `name` in namespace ns, or 0.
  int32_t lookupName(int32_t ns, const char* name) const;

  // The names from the outermost container down to h, joined with "::"
  // (an unnamed element counts as "").
  std::string qualifiedName(int32_t h) const;
};

inline StoreView storeView() { return StoreView(); }

inline std::string qualifiedName(int32_t h) { return storeView().qualifiedName(h); }

}  // namespace repo

#endif
