// The handles a collection holds: a vector of 16 bytes that keeps up to
// two of them in itself and more on the heap.  Most feature collections of
// a model are short (a class's few attributes, an association's two ends),
// and a collection record is made for every object that has any: those then
// take no heap block at all, and the record is 8 bytes smaller than one
// holding a std::vector.
#ifndef REPOSITORY_HANDLE_VECTOR_HPP
#define REPOSITORY_HANDLE_VECTOR_HPP

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace repo {

class HandleVector {
 public:
  using value_type = int32_t;
  using iterator = int32_t*;
  using const_iterator = const int32_t*;

  HandleVector() = default;
  HandleVector(const HandleVector&) = delete;
  HandleVector& operator=(const HandleVector&) = delete;
  ~HandleVector() {
    if (onHeap()) std::free(heap_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  int32_t* data() { return onHeap() ? heap_ : inline_; }
  const int32_t* data() const { return onHeap() ? heap_ : inline_; }
  int32_t* begin() { return data(); }
  int32_t* end() { return data() + size_; }
  const int32_t* begin() const { return data(); }
  const int32_t* end() const { return data() + size_; }
  std::reverse_iterator<const int32_t*> rbegin() const { return std::reverse_iterator<const int32_t*>(end()); }
  std::reverse_iterator<const int32_t*> rend() const { return std::reverse_iterator<const int32_t*>(begin()); }
  int32_t& operator[](size_t i) { return data()[i]; }
  int32_t operator[](size_t i) const { return data()[i]; }
  int32_t front() const { return data()[0]; }
  int32_t back() const { return data()[size_ - 1]; }
  std::vector<int32_t> toVector() const { return std::vector<int32_t>(begin(), end()); }

  void reserve(size_t n) {
    if (n > capacity_) regrow(n);
  }
  void push_back(int32_t h) {
    if (size_ == capacity_) regrow(size_t(capacity_) * 2);
    data()[size_++] = h;
  }
  int32_t* insert(const int32_t* at, int32_t h) {
    size_t i = size_t(at - begin());
    push_back(h);
    int32_t* d = data();
    std::memmove(d + i + 1, d + i, (size_ - 1 - i) * sizeof(int32_t));
    d[i] = h;
    return d + i;
  }
  int32_t* erase(const int32_t* first, const int32_t* last) {
    int32_t* d = data();
    size_t from = size_t(first - d), to = size_t(last - d);
    std::memmove(d + from, d + to, (size_ - to) * sizeof(int32_t));
    size_ -= uint32_t(to - from);
    return d + from;
  }
  int32_t* erase(const int32_t* at) { return erase(at, at + 1); }
  void assign(const int32_t* first, const int32_t* last) {
    size_ = 0;
    reserve(size_t(last - first));
    if (first != last) std::memcpy(data(), first, size_t(last - first) * sizeof(int32_t));
    size_ = uint32_t(last - first);
  }

 private:
  static constexpr uint32_t kInline = 2;
  bool onHeap() const { return capacity_ > kInline; }
  void regrow(size_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    void* room = onHeap() ? std::realloc(heap_, n * sizeof(int32_t)) : std::malloc(n * sizeof(int32_t));
    if (!room) throw std::bad_alloc();
    if (!onHeap()) std::memcpy(room, inline_, size_ * sizeof(int32_t));
    heap_ = static_cast<int32_t*>(room);
    capacity_ = uint32_t(n);
  }
  union {
    int32_t* heap_;
    int32_t inline_[kInline] = {};
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
};

}  // namespace repo

#endif
