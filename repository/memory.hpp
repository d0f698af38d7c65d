// Large zeroed blocks for the store's big tables and arenas, backed by huge
// pages where the system allows: lookups over millions of elements then miss
// the TLB far less often.
#ifndef REPOSITORY_MEMORY_HPP
#define REPOSITORY_MEMORY_HPP

#include <cstddef>

namespace repo {

void* allocateBlock(size_t bytes);  // zeroed; aborts when memory is out
void releaseBlock(void* block);

// Copies of attribute texts, packed in 16-byte granules from huge blocks,
// with a free list per size; long texts go to malloc.  Not thread-safe: the
// store uses it under its exclusive lock.
class TextStore {
 public:
  char* copy(const char* text);
  void release(char* text);

 private:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kClasses = 16;  // texts up to 256 bytes with their NUL
  char* free_[kClasses] = {};
  char* block_ = nullptr;
  size_t left_ = 0;
};

}  // namespace repo

#endif
