// The repository's extensions beside the model interface library
// (include/repository_extensions.h): release, delete, extents, the
// rejection count and the write epoch.
#include <climits>

#include "call.hpp"
#include "repository_extensions.h"

using namespace repo;

REPO_EXPORT unsigned ModelRepository_rejectionCount(void) { return tState.rejections; }

// The address is that of the calling thread's counter: it counts that thread's rejections alone
// and must not be used after the thread has ended.
REPO_EXPORT const volatile unsigned* ModelRepository_rejectionCounter(void) { return &tState.rejections; }

REPO_EXPORT const volatile uint64_t* ModelRepository_writeEpoch(void) {
  static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t), "the epoch is read as a plain 64-bit word");
  // The caller gets the address of the lock's own epoch word and can watch for writes by plain
  // reads, without a call for each check.
  return reinterpret_cast<const volatile uint64_t*>(&store().lock.epoch());
}

REPO_EXPORT const volatile uint64_t* ModelRepository_writeStamps(int chunk) {
  return reinterpret_cast<const volatile uint64_t*>(store().handles.stampChunk(chunk));
}

REPO_EXPORT int ModelRepository_writeStampChunkBits(void) { return HandleTable::kStampChunkBits; }

REPO_EXPORT int ModelRepository_release(int collection) {
  constexpr const char* fn = "ModelRepository_release";
  bool reclaimDue = false;
  bool held = false;
  {
    ReadSection call;
    if (const char* why = store().releaseRefusal(collection)) return reject(fn, "collection", collection, why), 0;
    held = store().heldByAny(collection);
    if (!held && !store().release(collection, reclaimDue))
      return reject(fn, "collection", collection, "names nothing"), 0;
  }
  if (held) {
    // The `any` values that hold it are emptied in the same exclusive
    // section, so that nobody sees one holding a handle that names nothing
    // (or, once it is issued again, something else).
    WriteSection call;
    if (const char* why = store().releaseRefusal(collection)) return reject(fn, "collection", collection, why), 0;
    store().emptyAnyHolders(collection);
    if (!store().release(collection, reclaimDue)) return reject(fn, "collection", collection, "names nothing"), 0;
  }
  if (reclaimDue) {
    std::vector<Store::Retired> batch;
    {
      WriteSection call;  // waits for the readers that may still read them
      batch = store().takeRetired();
    }
    store().destroyRetired(batch);
  }
  return 1;
}

REPO_EXPORT int ModelRepository_delete(int element) {
  constexpr const char* fn = "ModelRepository_delete";
  WriteSection call;
  Store& s = store();
  if (!s.object(element))
    return reject(fn, "element", element, s.collection(element) ? "is a collection, not an object" : "names no object"), 0;
  if (const char* why = s.removalRefusal({element})) return reject(fn, "element", element, why), 0;
  return int(s.remove({element}));
}

REPO_EXPORT int ModelRepository_dropExtent(int extent) {
  constexpr const char* fn = "ModelRepository_dropExtent";
  WriteSection call;
  Store& s = store();
  if (extent < 0) {  // a model extent: its objects go, then its number; its metamodel thaws with its last extent
    if (!s.modelMetamodel(extent)) return reject(fn, "extent", extent, "is negative"), -1;  // and no live model extent
    int gone = int(s.remove(s.instancesIn(extent)));
    s.dropModelExtent(extent);
    return gone;
  }
  std::vector<int32_t> going = s.instancesIn(extent);
  if (const char* why = s.removalRefusal(going)) return reject(fn, "extent", extent, why), -1;
  return int(s.remove(going));
}

REPO_EXPORT int ModelRepository_extents(int* out, int capacity) {
  ReadSection call;
  std::vector<int32_t> in = store().extentsInUse();
  for (size_t i = 0; out && i < in.size() && i < size_t(capacity > 0 ? capacity : 0); ++i) out[i] = in[i];
  return int(in.size());
}
