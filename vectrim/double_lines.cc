// Double-line elimination: see double_lines.h.
#include "vectrim/double_lines.h"

namespace hpgl::vectrim {

int eliminateDoubleLines(LineTable&, float, Console&) { return 0; }

}  // namespace hpgl::vectrim
