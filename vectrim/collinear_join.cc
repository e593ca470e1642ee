// Collinear joining: see collinear_join.h.
#include "vectrim/collinear_join.h"

namespace hpgl::vectrim {

int fastJoin(LineTable&, std::vector<float>&, const std::vector<int>&, float, Console&) { return 0; }
int slowJoin(LineTable&, std::vector<float>&, float, Console&) { return 0; }

}  // namespace hpgl::vectrim
