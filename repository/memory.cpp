#include "memory.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Records in the mapped blocks point to heap memory.  When the process runs
// with LeakSanitizer (whether or not this library was built with it), the
// blocks are shown to it, so that what they point to is not taken for leaks.
extern "C" void __lsan_register_root_region(const void* begin, size_t size) __attribute__((weak));
extern "C" void __lsan_unregister_root_region(const void* begin, size_t size) __attribute__((weak));

namespace repo {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t roundedBlock(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

// Big blocks are mapped directly, 2 MiB aligned: fresh pages are zero, pages
// never touched cost nothing, and a released block goes back to the system
// at once (malloc could keep it, and the resident size with it).
void* allocateBlock(size_t bytes) {
  void* p = tryAllocateBlock(bytes);
  if (!p) std::abort();
  return p;
}

void* tryAllocateBlock(size_t bytes) {
  if (bytes < kHugePage) return std::calloc(1, bytes);
  bytes = roundedBlock(bytes);
  void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(mapped);
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
  if (aligned > start) munmap(start, size_t(aligned - start));
  char* end = start + bytes + kHugePage;
  if (end > aligned + bytes) munmap(aligned + bytes, size_t(end - (aligned + bytes)));
  madvise(aligned, bytes, MADV_HUGEPAGE);  // a hint: without huge pages all still works
  if (__lsan_register_root_region) __lsan_register_root_region(aligned, bytes);
  return aligned;
}

void releaseBlock(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < kHugePage) std::free(block);
  else {
    if (__lsan_unregister_root_region) __lsan_unregister_root_region(block, roundedBlock(bytes));
    munmap(block, roundedBlock(bytes));
  }
}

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
