// The vector table's storage: blocks of 65536 entries, so that a table of a
// million vectors grows without copying what it holds and without the
// doubled peak of a growing array. Blocks are aligned to 2 MB and offered to
// the kernel for huge pages: a million vectors then cost a few dozen page
// faults instead of ten thousand.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "common/platform.h"

namespace hpgl::plotpic {

template <typename Entry>
class BlockTable {
 public:
  static constexpr std::size_t kBlockBits = 16;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void push_back(const Entry& entry) {
    if ((size_ & (kBlockSize - 1)) == 0 && (size_ >> kBlockBits) == blocks_.size()) addBlock();
    (*this)[size_] = entry;
    ++size_;
  }

  Entry& operator[](std::size_t i) { return blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }
  const Entry& operator[](std::size_t i) const { return blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }

  template <typename Table, typename Value>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator(Table* table, std::size_t index) : table_(table), index_(index) {}
    reference operator*() const { return (*table_)[index_]; }
    pointer operator->() const { return &(*table_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    Table* table_;
    std::size_t index_;
  };

  auto begin() { return Iterator<BlockTable, Entry>(this, 0); }
  auto end() { return Iterator<BlockTable, Entry>(this, size_); }
  auto begin() const { return Iterator<const BlockTable, const Entry>(this, 0); }
  auto end() const { return Iterator<const BlockTable, const Entry>(this, size_); }

 private:
  static constexpr std::size_t kBlockBytes =
      (kBlockSize * sizeof(Entry) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;

  struct Free {
    void operator()(Entry* p) const { std::free(p); }
  };

  void addBlock() {
    void* memory = allocateHugePageBlock(kBlockBytes);
    if (memory == nullptr) throw std::bad_alloc();
    blocks_.emplace_back(static_cast<Entry*>(memory));
  }

  std::vector<std::unique_ptr<Entry[], Free>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace hpgl::plotpic
