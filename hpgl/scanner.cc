// The two instantiations of the scanner: vectrim reads 32-bit numbers and
// integer coordinates, plotpic 64-bit numbers and real coordinates.
#include "hpgl/scanner.h"

namespace hpgl {

template class HpglScanner<float, std::int32_t>;
template class HpglScanner<double, double>;

}  // namespace hpgl
