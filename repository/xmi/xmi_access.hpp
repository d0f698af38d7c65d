// The repository as the reader and writer use it: the store's records read
// directly, under the lock the caller holds (ReadLocked or WriteLocked).
// Model features are named by Feat; value records and type nodes by the
// repository's own feature numbers (repo::F_<class>_<feature>).
#ifndef XMI_ACCESS_HPP
#define XMI_ACCESS_HPP

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "features.hpp"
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
struct Handles {
  const int32_t* first = nullptr;
  size_t count = 0;
  const int32_t* begin() const { return first; }
  const int32_t* end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  int32_t operator[](size_t i) const { return first[i]; }
};

// The object of a handle, or nullptr (none, or a collection).
inline const Object* objectOf(int h) { return repo::store().object(h); }

// The concrete Model class of an object, or C_None when it is no Model element.
Cls classOf(const Object* o);
inline Cls classOf(int h) { return classOf(objectOf(h)); }

// The kinds of type-description node.
enum NodeCls : uint8_t {
  N_None, N_TcNode, N_Primitive, N_String, N_Integer, N_Sequence, N_Alias, N_ObjRef, N_Struct,
  N_Enum,
};
NodeCls nodeClassOf(const Object* o);

// The repository's number of each Model feature.
extern const std::array<int, F_Count> kRepoFeature;
inline int repoFeature(Feat f) { return kRepoFeature[f]; }

// Reads of feature `f` (a repository feature number) of an object that has it.
inline Text text(const Object* o, int f) {
  const char* s = repo::store().read(o, f).s;
  return s ? Text{false, s} : Text{};
}
inline int integer(const Object* o, int f) { return repo::store().read(o, f).i; }  // INT, BOOL, enumerations
inline double real(const Object* o, int f) { return repo::store().read(o, f).d; }
inline int ref(const Object* o, int f) { return repo::store().ref(o, f); }
inline bool refIsSet(const Object* o, int f) { return repo::store().refIsSet(o, f); }
Handles items(const Object* o, int f);
const std::vector<std::string>* strings(const Object* o, int f);  // nullptr: none yet

// The same by Model feature.
inline Text getText(const Object* o, Feat f) { return text(o, repoFeature(f)); }
inline int getInt(const Object* o, Feat f) { return integer(o, repoFeature(f)); }
inline int getRef(const Object* o, Feat f) { return ref(o, repoFeature(f)); }
inline Handles getAll(const Object* o, Feat f) { return items(o, repoFeature(f)); }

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
template <class... A>
void construct(int cls, int h, A... values) {
  std::array<repo::Arg, sizeof...(A)> args{repo::argOf(values)...};
  repo::constructWithHeld(kFn, cls, h, args.data(), args.size());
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

// Hold the store's lock for their lifetime: shared, to copy the model into
// an output; exclusive, to create what was read (through held::, never
// through the C functions, which would lock again).
class ReadLocked {
 public:
  ReadLocked() { repo::store().lock.lockShared(); }
  ~ReadLocked() { repo::store().lock.unlockShared(); }
  ReadLocked(const ReadLocked&) = delete;
  ReadLocked& operator=(const ReadLocked&) = delete;
};

class WriteLocked {
 public:
  WriteLocked() { repo::store().lock.lock(); }
  ~WriteLocked() { repo::store().lock.unlock(); }
  WriteLocked(const WriteLocked&) = delete;
  WriteLocked& operator=(const WriteLocked&) = delete;
};

}  // namespace xmi

#endif
