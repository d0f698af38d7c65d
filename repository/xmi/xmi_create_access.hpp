// The repository as the reader creates in it: the generic operations'
// bodies, which expect the exclusive lock held (WriteLocked), called with
// the repository's own class and feature ids.
#ifndef XMI_CREATE_ACCESS_HPP
#define XMI_CREATE_ACCESS_HPP

#include <array>

#include "features.hpp"
#include "store.hpp"
#include "xmi_access.hpp"

namespace xmi {

// Whether h names a collection whose elements are of class `cls`, asked of
// the store without creating anything (the caller holds a lock).
inline bool isCollectionOf(int h, int cls) {
  const repo::Collection* c = repo::store().collection(h);
  return c && repo::store().mm.isA(c->elementType, cls);
}

// Creation through the repository's generic operations: the bodies that
// expect the writer lock held (WriteLocked), by the repository's own class
// (repo::K_<class>) and feature (repo::F_<class>_<feature>) ids.  The checks
// before them cover every rule these apply, so none refuses.
namespace held {
inline constexpr const char* kFn = "internalize";
inline int init(int cls, int extent) { return repo::initHeld(kFn, cls, extent); }
inline void set(int cls, int f, int h, int v) { repo::setAttrHeld<repo::VType::INT>(kFn, cls, f, h, v); }
inline void set(int cls, int f, int h, double v) { repo::setAttrHeld<repo::VType::REAL>(kFn, cls, f, h, v); }
inline void set(int cls, int f, int h, const char* v) { repo::setAttrHeld<repo::VType::STRING>(kFn, cls, f, h, v); }
inline void setRef(int cls, int f, int h, int target) { repo::setRefHeld(kFn, cls, f, h, target); }
inline void add(int cls, int f, int h, int e) { repo::multiAddHeld(kFn, cls, f, h, e, -1); }
inline void add(int cls, int f, int h, const char* member) { repo::stringsAddHeld(kFn, cls, f, h, member, -1); }
// Room for the names of `more` elements to come, in the index of names
// within a namespace.
inline void reserveNames(size_t more) { repo::store().reserveNames(more); }
// Of an object whose attributes are still as init made them.
template <class... A>
void construct(int cls, int h, A... values) {
  std::array<repo::Arg, sizeof...(A)> args{repo::argOf(values)...};
  repo::constructFreshHeld(kFn, cls, h, args.data(), args.size());
}
}  // namespace held

// The repository's class id of a Model class.
inline int classId(Cls c) { return int(c) - repo::kFirstCode; }

// The same by Model feature, on the class that declares it.
int newElement(Cls c, int extent);
void setText(int h, Feat f, const char* value);
void setInt(int h, Feat f, int value);
void setRef(int h, Feat f, int target);
void append(int h, Feat f, int target);

// Holds the store's lock exclusive for its lifetime, to create what was
// read (through held::, never through the C functions, which would lock
// again).
class WriteLocked {
 public:
  WriteLocked() { repo::store().lock.lock(); }
  ~WriteLocked() { repo::store().lock.unlock(); }
  WriteLocked(const WriteLocked&) = delete;
  WriteLocked& operator=(const WriteLocked&) = delete;
};

}  // namespace xmi

#endif
