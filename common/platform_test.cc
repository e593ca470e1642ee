// Unit tests of the platform layer: command words, the existence test, output
// files with their CR LF lines and errno failures, memory output, the
// huge-page allocator.
#include "common/platform.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "common/failure.h"
#include "common/huge_page_allocator.h"

namespace hpgl {
namespace {

std::string scratch() {
  char pattern[] = "/tmp/platformtest-XXXXXX";
  return mkdtemp(pattern);
}

TEST(CommandWords, SkipsEmptyArgumentsAndKeepsTen) {
  std::vector<std::string> args = {"prog", "a b", "", "/D"};
  for (int i = 0; i < 12; ++i) args.push_back("w" + std::to_string(i));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  auto words = commandWords(static_cast<int>(argv.size()), argv.data());
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[0], "a b");
  EXPECT_EQ(words[1], "/D");
  EXPECT_EQ(words[9], "w7");
}

TEST(CommandWords, TextEndsAtCarriageReturn) {
  std::vector<std::string> args = {"prog", "in.plt", "out.plt\r", "/D"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_EQ(commandWords(static_cast<int>(argv.size()), argv.data()),
            (std::vector<std::string>{"in.plt", "out.plt"}));
}

TEST(CommandWords, OptionsAndNames) {
  EXPECT_TRUE(isOptionWord("/D"));
  EXPECT_TRUE(isOptionWord("/M0.5"));
  EXPECT_TRUE(isOptionWord("/"));
  EXPECT_FALSE(isOptionWord("/home/u/a.plt"));
  EXPECT_FALSE(isOptionWord("//x.plt"));
  EXPECT_FALSE(isOptionWord("a.plt"));
  EXPECT_FALSE(isOptionWord(""));
  EXPECT_EQ(capitals("in.plt /m0.5 Ärger"), "IN.PLT /M0.5 ÄRGER");
}

TEST(Files, ExistenceTestFindsRegularFilesOnly) {
  std::string dir = scratch();
  std::ofstream(dir + "/a.plt") << "x";
  std::ofstream(dir + "/.hidden") << "x";
  mkdir((dir + "/sub").c_str(), 0755);
  symlink((dir + "/a.plt").c_str(), (dir + "/link").c_str());
  EXPECT_TRUE(fileExists(dir + "/a.plt"));
  EXPECT_TRUE(fileExists(dir + "/.hidden"));
  EXPECT_TRUE(fileExists(dir + "/link"));
  EXPECT_FALSE(fileExists(dir + "/sub"));
  EXPECT_FALSE(fileExists(dir + "/*.plt"));
  EXPECT_FALSE(fileExists(dir + "/A.PLT"));
  EXPECT_TRUE(sameFile(dir + "/a.plt", dir + "/link"));
  EXPECT_FALSE(sameFile(dir + "/a.plt", dir + "/.hidden"));
}

TEST(Files, OutputLinesEndWithCrLfAndFailuresCarryErrno) {
  std::string dir = scratch();
  {
    OutputFile out(dir + "/o.txt", OutputFile::Mode::kCreate);
    out.writeLine("IN;SP1;");
    out.close();
    OutputFile more(dir + "/o.txt", OutputFile::Mode::kAppend);
    more.writeLine("SP2;");
  }
  EXPECT_EQ(readWholeFile(dir + "/o.txt"), "IN;SP1;\r\nSP2;\r\n");

  auto failureOf = [](auto&& action) {
    try {
      action();
    } catch (const Failure& f) {
      // errno values are flagged as such; the full disk is the programs' own 61.
      EXPECT_EQ(f.systemError, f.number != 61);
      return f.number;
    }
    return 0;
  };
  EXPECT_EQ(failureOf([&] { readWholeFile(dir + "/missing"); }), 2);
  EXPECT_EQ(failureOf([&] { readWholeFile(dir); }), 21);
  EXPECT_EQ(failureOf([&] { OutputFile(dir + "/no/such/x", OutputFile::Mode::kCreate); }), 2);
  EXPECT_EQ(failureOf([&] { OutputFile(dir, OutputFile::Mode::kCreate); }), 21);
  EXPECT_EQ(failureOf([&] {
              OutputFile full("/dev/full", OutputFile::Mode::kCreate);
              full.writeLine("x");
              full.close();
            }),
            61);
}

// A regular file is mapped, anything else read; failures as for
// readWholeFile. A file cut short while mapped reads zeros where its bytes
// were lost.
TEST(Files, InputText) {
  std::string dir = scratch();
  std::string name = dir + "/in.plt";
  std::string content(3 * 4096 + 100, 'x');
  for (std::size_t i = 0; i < content.size(); i += 7) content[i] = 'P';
  { std::ofstream(name, std::ios::binary) << content; }
  {
    InputText input(name);
    EXPECT_TRUE(input.text() == content);
    ASSERT_EQ(::truncate(name.c_str(), 4096), 0);
    EXPECT_EQ(input.text().substr(0, 4096), content.substr(0, 4096));
    EXPECT_EQ(input.text().size(), content.size());
    for (std::size_t i = 4096; i < content.size(); i += 1000) EXPECT_EQ(input.text()[i], '\0') << i;
    // A second input while one is mapped is read.
    InputText second(name);
    EXPECT_EQ(second.text(), content.substr(0, 4096));
  }
  { std::ofstream(name, std::ios::binary | std::ios::trunc); }
  EXPECT_EQ(InputText(name).text(), "");
  EXPECT_EQ(InputText("/dev/null").text(), "");

  auto failureOf = [](const std::string& missing) {
    try {
      InputText input(missing);
    } catch (const Failure& f) {
      return f.number;
    }
    return 0;
  };
  EXPECT_EQ(failureOf(dir + "/missing"), 2);
  EXPECT_EQ(failureOf(dir), 21);
}

TEST(Files, MemoryOutput) {
  std::string sink;
  {
    OutputFile out;
    out.openMemory(&sink);
    out.writeLine("a");
    out.write("b");
    std::string_view parts[] = {"c", "", "d"};
    out.writeParts(parts);
  }
  EXPECT_EQ(sink, "a\r\nbcd");
}

// Parts go out after what is buffered, in order, empty ones and parts of
// more than a megabyte included.
TEST(Files, WritePartsAfterTheBuffer) {
  std::string dir = scratch();
  std::string large(3 << 20, 'x');
  {
    OutputFile out(dir + "/parts.txt", OutputFile::Mode::kCreate);
    out.writeLine("head");
    std::string_view parts[] = {"", "a", large, "", "b"};
    out.writeParts(parts);
    out.writeLine("end");
  }
  EXPECT_EQ(readWholeFile(dir + "/parts.txt"), "head\r\na" + large + "b" + "end\r\n");
}

// Blocks of a huge page or more are mapped on their own and aligned; a
// vector keeps its contents when it grows from the heap into them and on.
TEST(HugePageAllocator, LargeBlocksAreAlignedAndKeepTheirContents) {
  HugePageVector<int> values;
  for (int k = 0; k < 3 * static_cast<int>(kHugePageBytes / sizeof(int)); ++k) values.push_back(k);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePageBytes, 0u);
  for (int k = 0; k < static_cast<int>(values.size()); ++k) ASSERT_EQ(values[static_cast<std::size_t>(k)], k);
  values.resize(10);
  values.shrink_to_fit();
  EXPECT_EQ(values.back(), 9);
}

// A block grows by moving its pages, also when they lie in several
// mappings (here split by a different huge-page advice), and keeps them.
TEST(HugePages, GrowingKeepsTheContents) {
  const std::size_t ints = kHugePageBytes / sizeof(int);
  for (bool split : {false, true}) {
    SCOPED_TRACE(split);
    auto* block = static_cast<int*>(mapHugePages(3 * kHugePageBytes));
    ASSERT_NE(block, nullptr);
    for (std::size_t k = 0; k < 3 * ints; ++k) block[k] = static_cast<int>(k);
    if (split) madvise(block + ints, kHugePageBytes, MADV_NOHUGEPAGE);
    auto* grown = static_cast<int*>(growHugePages(block, 3 * kHugePageBytes, 5 * kHugePageBytes));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % kHugePageBytes, 0u);
    for (std::size_t k = 0; k < 3 * ints; ++k) ASSERT_EQ(grown[k], static_cast<int>(k));
    grown[5 * ints - 1] = 7;
    releaseHugePages(grown, 5 * kHugePageBytes);
  }
}

// Blocks given back serve the next ones: pieces of one block, or several
// blocks moved into one, never overlap and keep what is written to them.
TEST(HugePages, ReleasedBlocksServeTheNextOnes) {
  const std::size_t ints = kHugePageBytes / sizeof(int);
  auto fill = [&](int* block, std::size_t pages, int value) {
    for (std::size_t k = 0; k < pages * ints; ++k) block[k] = value;
  };
  auto holds = [&](const int* block, std::size_t pages, int value) {
    for (std::size_t k = 0; k < pages * ints; ++k) {
      if (block[k] != value) return false;
    }
    return true;
  };
  releaseKeptHugePages();
  auto* a = static_cast<int*>(mapHugePages(4 * kHugePageBytes));
  auto* b = static_cast<int*>(mapHugePages(2 * kHugePageBytes));
  fill(a, 4, 1);
  fill(b, 1, 2);  // its second page stays untouched
  releaseHugePages(a, 4 * kHugePageBytes);
  releaseHugePages(b, 2 * kHugePageBytes);
  auto* c = static_cast<int*>(mapHugePages(kHugePageBytes));
  auto* d = static_cast<int*>(mapHugePages(3 * kHugePageBytes));
  auto* e = static_cast<int*>(mapHugePages(3 * kHugePageBytes));
  for (int* block : {c, d, e}) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePageBytes, 0u);
  }
  fill(c, 1, 3);
  fill(d, 3, 4);
  fill(e, 3, 5);
  EXPECT_TRUE(holds(c, 1, 3));
  EXPECT_TRUE(holds(d, 3, 4));
  EXPECT_TRUE(holds(e, 3, 5));
  releaseHugePages(c, kHugePageBytes);
  releaseHugePages(d, 3 * kHugePageBytes);
  releaseHugePages(e, 3 * kHugePageBytes);
  auto* f = static_cast<int*>(mapHugePages(8 * kHugePageBytes));
  ASSERT_NE(f, nullptr);
  fill(f, 8, 6);
  EXPECT_TRUE(holds(f, 8, 6));
  releaseHugePages(f, 8 * kHugePageBytes);
  releaseKeptHugePages();
}

// Faulting pages in changes nothing they hold, and a block put among the
// kept ones whole is handed out again.
TEST(HugePages, FaultingInKeepsTheContents) {
  const std::size_t ints = kHugePageBytes / sizeof(int);
  releaseKeptHugePages();
  auto* block = static_cast<int*>(mapHugePages(2 * kHugePageBytes));
  ASSERT_NE(block, nullptr);
  for (std::size_t k = 0; k < ints; ++k) block[k] = static_cast<int>(k);
  keepHugePages(block, 2 * kHugePageBytes);
  faultInPages(block, 2 * kHugePageBytes);
  auto* again = static_cast<int*>(mapHugePages(2 * kHugePageBytes));
  ASSERT_EQ(again, block);
  for (std::size_t k = 0; k < ints; ++k) ASSERT_EQ(again[k], static_cast<int>(k));
  releaseHugePages(again, 2 * kHugePageBytes);
  releaseKeptHugePages();
}

}  // namespace
}  // namespace hpgl
