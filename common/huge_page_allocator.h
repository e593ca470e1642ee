// An allocator for the large work lists of a big drawing: a block of a
// huge page (2 MB) or more is aligned to huge pages and offered to the
// kernel for them, smaller ones come from the heap as usual. A table of a
// million lines then costs a few hundred page faults instead of tens of
// thousands, and its random reads find their pages in the few entries of
// the address cache instead of walking the page tables each time.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

#include "common/platform.h"

namespace hpgl {

template <typename T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T) - kHugePageBytes) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageBytes) return static_cast<T*>(::operator new(bytes));
    void* memory = mapHugePages(rounded(bytes));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageBytes)
      ::operator delete(p);
    else
      releaseHugePages(p, rounded(bytes));
  }
  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static std::size_t rounded(std::size_t bytes) { return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes; }
};

template <typename T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace hpgl
