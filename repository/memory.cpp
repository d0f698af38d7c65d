#include "memory.hpp"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace repo {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

void* allocateBlock(size_t bytes) {
  void* p;
  if (bytes >= kHugePage) {
    bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    p = std::aligned_alloc(kHugePage, bytes);
    if (p) madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without huge pages all still works
  } else {
    p = std::malloc(bytes);
  }
  if (!p) std::abort();
  std::memset(p, 0, bytes);
  return p;
}

void releaseBlock(void* block) { std::free(block); }

char* TextStore::copy(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* p;
  if (n > kGranule * kClasses) {
    p = static_cast<char*>(std::malloc(n));
    if (!p) std::abort();
  } else {
    size_t cls = (n - 1) / kGranule;
    if (free_[cls]) {
      p = free_[cls];
      std::memcpy(&free_[cls], p, sizeof(char*));  // a free chunk holds the next one
    } else {
      size_t bytes = (cls + 1) * kGranule;
      if (left_ < bytes) {
        block_ = static_cast<char*>(allocateBlock(kHugePage));
        left_ = kHugePage;
      }
      p = block_;
      block_ += bytes;
      left_ -= bytes;
    }
  }
  std::memcpy(p, text, n);
  return p;
}

void TextStore::release(char* text) {
  if (!text) return;
  size_t n = std::strlen(text) + 1;
  if (n > kGranule * kClasses) return std::free(text);
  size_t cls = (n - 1) / kGranule;
  std::memcpy(text, &free_[cls], sizeof(char*));
  free_[cls] = text;
}

}  // namespace repo
