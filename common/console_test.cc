// Unit tests of the console lines: texts with and without a line end, and
// numbers between texts.
#include "common/console.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace hpgl {
namespace {

TEST(Console, NumbersBetweenTexts) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  {
    Console c(f);
    c.text(" Found");
    c.number(12);
    c.line("lines");
    c.lineBreak();
    c.number(std::int16_t{-3});
    c.text("x");
    c.dot();
    c.number(0.5f);
    c.lineBreak();
  }
  fclose(f);
  EXPECT_EQ(std::string(buffer, size), " Found 12 lines\n\n-3 x. .5 \n");
  free(buffer);
}

}  // namespace
}  // namespace hpgl
