// The picture writer: see picture_writer.h.
#include "plotpic/picture_writer.h"

namespace hpgl::plotpic {

void writePicture(const DrawingStore&, const PictureGeometry&, const ConverterSettings&, long, OutputFile&,
                  Console&) {}

}  // namespace hpgl::plotpic
