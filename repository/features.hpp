// The generic operations behind the C functions of every feature shape.
// Each takes the C function's name (for rejections), the class the
// function belongs to and the feature it serves, then the C arguments.
#ifndef REPOSITORY_FEATURES_HPP
#define REPOSITORY_FEATURES_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "call.hpp"

namespace repo {

template <VType T> struct CTypes;
template <> struct CTypes<VType::INT> { using Result = int; using Param = int; };
template <> struct CTypes<VType::BOOL> { using Result = unsigned char; using Param = unsigned char; };
template <> struct CTypes<VType::STRING> { using Result = char*; using Param = const char*; };
template <> struct CTypes<VType::REAL> { using Result = double; using Param = double; };
template <> struct CTypes<VType::CHAR> { using Result = char*; using Param = const char*; };

// One argument of a setter or of construct, as received.
struct Arg {
  int32_t i = 0;
  double d = 0;
  const char* s = nullptr;
};
inline Arg argOf(int v) { Arg a; a.i = v; return a; }
inline Arg argOf(unsigned char v) { Arg a; a.i = v != 0; return a; }
inline Arg argOf(double v) { Arg a; a.d = v; return a; }
inline Arg argOf(const char* v) { Arg a; a.s = v; return a; }

// plain attributes
template <VType T> typename CTypes<T>::Result getAttr(const char* fn, int cls, int f, int h);
template <VType T> void setAttr(const char* fn, int cls, int f, int h, typename CTypes<T>::Param value);
char* getDerived(const char* fn, int cls, int f, int h);

// single-valued references
int getRef(const char* fn, int cls, int f, int h);
void setRef(const char* fn, int cls, int f, int h, int value);
unsigned char isNullRef(const char* fn, int cls, int f, int h);
void flushRef(const char* fn, int cls, int f, int h);

// multi-valued features of handles
int multiGet(const char* fn, int cls, int f, int h);
int multiGetLoc(const char* fn, int cls, int f, int h, int location);
int multiSize(const char* fn, int cls, int f, int h);
unsigned char multiContains(const char* fn, int cls, int f, int h, int e);
unsigned char multiIsNull(const char* fn, int cls, int f, int h);
void multiSet(const char* fn, int cls, int f, int h, int collection);
void multiRemove(const char* fn, int cls, int f, int h, int e);
void multiRemoveLoc(const char* fn, int cls, int f, int h, int location);
void multiFlush(const char* fn, int cls, int f, int h);
void multiAdd(const char* fn, int cls, int f, int h, int e, int location);

// multi-valued Strings
char* stringsGetLoc(const char* fn, int cls, int f, int h, int location);
int stringsSize(const char* fn, int cls, int f, int h);
unsigned char stringsContains(const char* fn, int cls, int f, int h, const char* member);
void stringsAdd(const char* fn, int cls, int f, int h, const char* member, int location);
void stringsRemove(const char* fn, int cls, int f, int h, const char* member);
void stringsRemoveLoc(const char* fn, int cls, int f, int h, int location);
unsigned char stringsIsNull(const char* fn, int cls, int f, int h);
void stringsFlush(const char* fn, int cls, int f, int h);

// finds
template <VType T>
int find(const char* fn, int cls, int extent, const char* feature, typename CTypes<T>::Param value,
         unsigned char includeSubtypes);
int findName(const char* fn, int extent, const char* name);

// lifecycle
int castTo(const char* fn, int cls, int h);
int init(const char* fn, int cls, int extent);
int duplicate(const char* fn, int cls, int h, int extent);
int findAll(const char* fn, int cls, int extent, unsigned char includeSubtypes);

void constructWith(const char* fn, int cls, int h, const Arg* args, size_t count);
template <class... A>
void construct(const char* fn, int cls, int h, A... values) {
  std::array<Arg, sizeof...(A)> args{argOf(values)...};
  constructWith(fn, cls, h, args.data(), args.size());
}

// The bodies of the writes above, for a caller that holds the store's
// writer lock already (a package read creates everything under one lock).
template <VType T> void setAttrHeld(const char* fn, int cls, int f, int h, typename CTypes<T>::Param value);
void setRefHeld(const char* fn, int cls, int f, int h, int value);
void multiAddHeld(const char* fn, int cls, int f, int h, int e, int location);
void stringsAddHeld(const char* fn, int cls, int f, int h, const char* member, int location);
int initHeld(const char* fn, int cls, int extent);
void constructWithHeld(const char* fn, int cls, int h, const Arg* args, size_t count);

// A creation of many objects at once under the writer lock held (a
// package read), for a caller that has checked what it makes against the
// rules that need the whole model (containment and generalization cycles,
// repeated elements, the classes of link ends, codes, characters) and has
// asked for the room once (roomFor).  So its writes skip the per-call
// checks the single operations make, and never the work that keeps the
// store consistent: both ends of every link, the holders of values, the
// indexes, the write stamps.  The few checks that are cheap (an end that
// names an object of the feature's type, a code in range, a supertype of
// the same kind) stay, as rejections.  While it lives, the entries its
// writes add to the indexes wait and go in together when it ends, which
// must be before the lock is let go (Store::deferIndexEntries).
class BulkCreation {
 public:
  BulkCreation(const char* fn, int extent);
  ~BulkCreation();
  BulkCreation(const BulkCreation&) = delete;
  BulkCreation& operator=(const BulkCreation&) = delete;

  // Why `objects` objects of up to `bytes` bytes each and `collections`
  // feature collections could not all be made now, or nullptr.
  const char* roomFor(int64_t objects, size_t bytes, int64_t collections) const;
  // Room in the extent's index of names for `named` elements that will
  // have a name and a container, made at once rather than grown step by step.
  void expectNamed(int64_t named);
  // Likewise room in the extent's index of attribute f's values for `count` values.
  void expectValues(int f, int64_t count);
  // The bytes of an object of class cls.
  static size_t objectBytes(int cls);

  int create(int cls);  // 0 when there was no room after all (noted)
  void setValue(int h, int f, const Arg& value);  // a plain attribute
  void setRef(int h, int f, int target);          // a single-valued reference
  void add(int h, int f, int target);             // appended to a multi-valued feature
  // Room in h's collection of f for `more` elements to be added, so that
  // adding them does not grow it step by step.
  void reserve(int h, int f, size_t more);
  void addString(int h, int f, const char* member);  // appended to a list of Strings
  // How many of its calls were rejected so far, and why the last was.
  unsigned refusals() const;
  static const char* lastRefusal() { return tState.reason ? tState.reason : ""; }
  // Deletes what it made, with every link and index entry of it.
  void undo();

 private:
  bool refused(int h, int f, int target) const;
  const char* fn_;
  int extent_;
  unsigned rejectionsBefore_;
  std::vector<int32_t> made_;
};

// typed collections; `type` is the ClassId of the function's element type
int collectionInit(const char* fn, int type, CollectionKind kind, int first, const char* text, bool unique);
int collectionCopy(const char* fn, int type, int c);
int collectionLookupAt(const char* fn, int type, int c, int index);
int collectionUnion(const char* fn, int type, int a, int b);
int collectionIntersection(const char* fn, int type, int a, int b);
int collectionFirst(const char* fn, int type, int c);
int collectionLast(const char* fn, int type, int c);

}  // namespace repo

#endif
