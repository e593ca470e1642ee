// Unit tests of the vector section made by several threads: the blocks
// reach the file in order whatever thread made them, the written blocks are
// reported in order, and a failure of a write or of making a block is
// raised after the blocks before it.
#include "plotpic/block_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "common/failure.h"

namespace hpgl::plotpic {
namespace {

// Block k: k + 1 lines of varying length, about 64 KB in all for the
// larger blocks, so that some blocks reach a piece boundary and some not.
std::string blockText(std::size_t block) {
  std::string text;
  for (std::size_t line = 0; line <= block % 7 * 300; ++line) {
    text += "\\\\emline{" + std::to_string(block) + "}{" + std::string(line % 90, '0' + static_cast<char>(block % 10)) +
            "}%\r\n";
  }
  return text;
}

char* put(std::size_t block, TextBuffer& buffer) {
  std::string text = blockText(block);
  char* p = buffer.begin();
  // Line by line, as the writer does, so that the buffer grows.
  for (std::size_t at = 0; at < text.size(); at += 100) {
    std::size_t n = std::min<std::size_t>(100, text.size() - at);
    p = buffer.room(p, n);
    std::memcpy(p, text.data() + at, n);
    p += n;
  }
  return p;
}

// A name of this process's own: test runs of several builds may share the
// temporary directory.
std::string scratchName(const std::string& base) {
  return ::testing::TempDir() + base + "." + std::to_string(::getpid());
}

std::string fileText(const std::string& name) {
  std::string text;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return text;
  char piece[4096];
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, n);
  std::fclose(file);
  return text;
}

// A head of a few bytes, and one longer than the pieces the writes end on
// (the labels come before the vectors).
TEST(WriteBlocks, InOrderWithAnyNumberOfMakers) {
  std::string name = scratchName("plotpic_blocks.pic");
  const std::size_t blocks = 60;
  for (const std::string& head : {std::string("head\r\n"), std::string(300000, 'L') + "\r\n"}) {
    std::string expected = head;
    for (std::size_t k = 0; k < blocks; ++k) expected += blockText(k);
    for (unsigned makers : {1u, 3u, 8u}) {
      std::vector<std::size_t> reported;
      {
        OutputFile out(name, OutputFile::Mode::kCreate);
        writeBlocks(out, head, blocks, 1000, makers, put, [&](std::size_t k) { reported.push_back(k); });
      }
      EXPECT_TRUE(fileText(name) == expected) << makers << " makers, head of " << head.size();
      ASSERT_EQ(reported.size(), blocks);
      for (std::size_t k = 0; k < blocks; ++k) EXPECT_EQ(reported[k], k);
    }
  }
  std::remove(name.c_str());
}

// A helper that is late with its block (here: asleep) does not hold the
// others up; another thread makes that block again, and the file is the
// same.
TEST(WriteBlocks, BlocksOfLateHelpersAreMadeAgain) {
  std::string name = scratchName("plotpic_blocks_late.pic");
  const std::size_t blocks = 12;
  std::string expected = "head\r\n";
  for (std::size_t k = 0; k < blocks; ++k) expected += blockText(k);
  const std::thread::id writer = std::this_thread::get_id();
  std::atomic<int> late = 0;
  auto sleepy = [&](std::size_t block, TextBuffer& buffer) {
    if (std::this_thread::get_id() != writer && block % 3 == 1) {
      ++late;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return put(block, buffer);
  };
  {
    OutputFile out(name, OutputFile::Mode::kCreate);
    writeBlocks(out, "head\r\n", blocks, 1000, 4, sleepy, [](std::size_t) {});
  }
  EXPECT_TRUE(fileText(name) == expected);
  std::remove(name.c_str());
}

TEST(WriteBlocks, FailuresAreRaisedAfterTheBlocksBeforeThem) {
  std::string name = scratchName("plotpic_blocks_failing.pic");
  std::string before = "head\r\n";
  for (std::size_t k = 0; k < 20; ++k) before += blockText(k);
  auto failing = [](std::size_t block, TextBuffer& buffer) -> char* {
    if (block == 20) throw std::bad_alloc();
    return put(block, buffer);
  };
  std::size_t reported = 0;
  {
    OutputFile out(name, OutputFile::Mode::kCreate);
    EXPECT_THROW(writeBlocks(out, "head\r\n", 40, 1000, 3, failing, [&](std::size_t) { ++reported; }),
                 std::bad_alloc);
  }
  // Written: a part of what comes before block 20 (the tail of a block waits
  // for the next one), and nothing of it or after it.
  std::string written = fileText(name);
  EXPECT_TRUE(before.starts_with(written));
  EXPECT_LE(reported, 20u);
  std::remove(name.c_str());

  if (std::FILE* probe = std::fopen("/dev/full", "wb")) {
    std::fclose(probe);
  } else {
    GTEST_SKIP() << "no /dev/full";
  }
  OutputFile full("/dev/full", OutputFile::Mode::kCreate);
  try {
    writeBlocks(full, "head\r\n", 40, 1000, 3, put, [](std::size_t) {});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number, failure::kDiskFull);
  }
}

}  // namespace
}  // namespace hpgl::plotpic
