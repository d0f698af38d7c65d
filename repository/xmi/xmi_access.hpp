// The repository as the reader and writer read it: through the store's
// read view (store_view.hpp), under the shared lock (ReadLocked).  The
// reader creates through xmi_create_access.hpp.  Features are named by the
// repository's own feature ids (repo::F_<class>_<feature>), which Feat
// holds for the Model's.
#ifndef XMI_ACCESS_HPP
#define XMI_ACCESS_HPP

#include <string>
#include <string_view>
#include <vector>

#include "metamodel.hpp"
#include "store.hpp"
#include "xmi_model.hpp"

namespace xmi {

using repo::Object;

// A text held by the repository; `null` for no value.  Valid while the lock
// is held.
struct Text {
  bool null = true;
  std::string_view bytes;
};

// The handles of a multi-valued feature, in order.  Valid while the lock is held.
using Handles = repo::HandleSpan;

inline repo::StoreView view() { return repo::storeView(); }

// The object of a handle, or nullptr (none, or a collection).
inline const Object* objectOf(int h) { return view().object(h); }

// The concrete Model class of an object, or C_None when it is no Model element.
Cls classOf(const Object* o);
inline Cls classOf(int h) { return classOf(objectOf(h)); }

// The kinds of type-description node.
enum NodeCls : uint8_t {
  N_None, N_TcNode, N_Primitive, N_String, N_Integer, N_Sequence, N_Alias, N_ObjRef, N_Struct,
  N_Enum,
};
NodeCls nodeClassOf(const Object* o);

// Reads of feature `f` (a repository feature number) of an object that has it.
inline Text text(const Object* o, int f) {
  const char* s = view().text(o, f);
  return s ? Text{false, s} : Text{};
}
inline int integer(const Object* o, int f) { return view().integer(o, f); }  // INT, BOOL, enumerations
inline double real(const Object* o, int f) { return view().real(o, f); }
inline int ref(const Object* o, int f) { return view().ref(o, f); }
inline bool refIsSet(const Object* o, int f) { return view().refIsSet(o, f); }
inline Handles items(const Object* o, int f) { return view().items(o, f); }
// nullptr: none yet
inline const std::vector<std::string>* strings(const Object* o, int f) { return view().strings(o, f); }

// The same by Model feature.
inline Text getText(const Object* o, Feat f) { return text(o, f); }
inline int getInt(const Object* o, Feat f) { return integer(o, f); }
inline int getRef(const Object* o, Feat f) { return ref(o, f); }
inline Handles getAll(const Object* o, Feat f) { return items(o, f); }

// Holds the store's lock shared for its lifetime, to copy the model into an
// output or to check what was read against it.  The creation side, under
// the exclusive lock, is in xmi_create_access.hpp.
using ReadLocked = repo::ReadSection;

}  // namespace xmi

#endif
