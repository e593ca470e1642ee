#include "plotpic/error_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace hpgl::plotpic {
namespace {

std::string reportText(int number) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  {
    Console console(stream);
    console.text("Reading X..");
    reportFailure(number, console);
  }
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST(ErrorReport, MessagesByNumber) {
  const struct {
    int number;
    const char* console;
  } cases[] = {
      {7, "Reading X..\nOut of Memory!!\n"},
      {11, "Reading X..\nDivision by Zero\n"},
      {51, "Reading X..\nInternal error\n"},
      {61, "Reading X..\nDisk full\nDelete some stuff and try again\n"},
      {62, "Reading X..\nError No. 62  occured\n"},
      {215, "Reading X..\nError No. 215  occured\n"},
      {2, "Reading X..\nError No. 2  occured\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(reportText(c.number), c.console) << c.number;
}

}  // namespace
}  // namespace hpgl::plotpic
