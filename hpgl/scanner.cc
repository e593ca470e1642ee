// The two instantiations of the scanner: vectrim reads 32-bit numbers,
// plotpic 64-bit numbers.
#include "hpgl/scanner.h"

namespace hpgl {

template class HpglScanner<float>;
template class HpglScanner<double>;

}  // namespace hpgl
