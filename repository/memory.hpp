// Large zeroed blocks for the store's big tables and record blocks, backed by
// huge pages where the system allows: lookups over millions of elements then
// miss the TLB far less often.
#ifndef REPOSITORY_MEMORY_HPP
#define REPOSITORY_MEMORY_HPP

#include <cstddef>

namespace repo {

void* allocateBlock(size_t bytes);  // zeroed; aborts when memory is out
void* tryAllocateBlock(size_t bytes);  // zeroed; nullptr when memory is out
void releaseBlock(void* block, size_t bytes);  // bytes as allocated

// Copies of attribute texts, packed in 4-byte granules from huge blocks,
// with a free list per size; long texts go to malloc.  Not thread-safe: the
// store uses it under its exclusive lock.
class TextStore {
 public:
  char* copy(const char* text);
  void release(char* text);

 private:
  // A free chunk holds a pointer: fine, the store copies no text under 9 bytes.
  static constexpr size_t kGranule = 4;
  static constexpr size_t kClasses = 64;  // texts up to 256 bytes with their NUL
  char* free_[kClasses] = {};
  char* block_ = nullptr;
  size_t left_ = 0;
};

}  // namespace repo

#endif
