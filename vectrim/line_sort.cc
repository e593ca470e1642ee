// The gradient sort: see line_sort.h.
#include "vectrim/line_sort.h"

namespace hpgl::vectrim {

double SortState::nextRandom() {
  randomState = (0xFD43FDu * randomState + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<double>(randomState) / 16777216.0;
}

void sortByGradient(std::vector<int>&, const std::vector<float>&, int, int, SortState&, Console&) {}

}  // namespace hpgl::vectrim
