// The vector section of a large picture, made by several threads and
// written in order. The text is cut into numbered blocks that can be made
// independently; each thread makes the blocks it takes and writes them to
// the file in block order, and makes again a block whose thread is late
// (a block may then be made twice; the copies are the same). Each write
// ends where the file reaches a multiple of kPieceSize (the tail of a block
// waits for the next one): the kernel takes such writes into large
// page-cache pieces, at a fraction of the cost of writes that fall across
// them.
//
// Where the file stands when a write fails would depend on the threads, so
// this is for files that surely have room for the picture (roomForWriting).
// A failure, of a write or of making a block, ends the series; it is raised
// by writeBlocks once every helper has stopped.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "common/platform.h"

namespace hpgl::plotpic {

// A block's text: a buffer that grows on demand, keeping what it holds.
// It starts in storage that it does not own.
class TextBuffer {
 public:
  TextBuffer(char* storage, std::size_t capacity) : data_(storage), capacity_(capacity) {}
  char* begin() const { return data_; }
  // Room for `bytes` more at p, a position in the buffer: p itself, or the
  // same position in a larger buffer.
  char* room(char* p, std::size_t bytes) {
    return static_cast<std::size_t>(data_ + capacity_ - p) >= bytes ? p : grow(p, bytes);
  }

 private:
  char* grow(char* p, std::size_t bytes);
  char* data_;
  std::size_t capacity_;
  std::unique_ptr<char[]> grown_;
};

// make(block, buffer) writes the text of block number `block` into the
// buffer from its begin() on and returns its end; it runs on any of the
// threads, several at once (also for the same block). written(block) runs
// on the calling thread, once for each block that has reached the file, in
// block order.
using MakeBlock = std::function<char*(std::size_t block, TextBuffer& buffer)>;
using BlockWritten = std::function<void(std::size_t block)>;

// Writes `head` and then the text of blocks 0 to blocks - 1 to `out`, whose
// file is at offset 0 and holds nothing buffered. `bufferSize` is the first
// size of each buffer (a block's usual text; more grows it); `makers` the
// number of threads that make blocks, the calling thread included (fewer
// where the system gives fewer threads).
void writeBlocks(OutputFile& out, std::string_view head, std::size_t blocks, std::size_t bufferSize,
                 unsigned makers, const MakeBlock& make, const BlockWritten& written);

}  // namespace hpgl::plotpic
