// The repository as the reader creates in it, under the exclusive lock
// (WriteLocked): its bulk creation (repo::BulkCreation, features.hpp) and,
// for what was there before, the generic operations' bodies, by the
// repository's own class and feature ids.
#ifndef XMI_CREATE_ACCESS_HPP
#define XMI_CREATE_ACCESS_HPP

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

// A link into a namespace that was there before the read (the creation's
// bulk path takes only what it made itself): through the generic
// operation's body, which expects the writer lock held (WriteLocked) and
// checks it as a call would.
namespace held {
inline constexpr const char* kFn = "internalize";
inline void add(int cls, int f, int h, int e) { repo::multiAddHeld(kFn, cls, f, h, e, -1); }
}  // namespace held

// The repository's class id of a Model class.
inline int classId(Cls c) { return int(c) - repo::kFirstCode; }

// Holds the store's lock exclusive for its lifetime, to create what was
// read (through repo::BulkCreation and held::, never through the C
// functions, which would lock again).
using WriteLocked = repo::WriteSection;

}  // namespace xmi

#endif
