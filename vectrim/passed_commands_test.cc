// The interpreter takes point lists and pen selections before it asks
// whether a command ends a section or keeps the label pen: neither may
// ever hold for them, or those checks would be skipped where they matter.
#include "vectrim/passed_commands.h"

#include <gtest/gtest.h>

#include "hpgl/scanner.h"

namespace hpgl::vectrim {
namespace {

TEST(PassedCommands, PointListsAndPenSelectionNeitherEndASectionNorKeepTheLabelPen) {
  for (const char* name : {"PA", "PR", "PU", "PD", "SP"}) {
    const std::uint16_t pair = mnemonic(name[0], name[1]);
    EXPECT_FALSE(endsSection(pair)) << name;
    EXPECT_FALSE(keepsLabelPen(pair)) << name;
  }
}

}  // namespace
}  // namespace hpgl::vectrim
